#pragma once

#include <stddef.h>

#include <map>
#include <string>

namespace ui {

// The language string table, read from "gdstrings.ini" (UTF-8 "KEY=value" lines; lines whose
// key holds ';' are comments). Used from the UI thread only.
class LangManager {
 public:
  static LangManager* GetInstance();

  // Both replace the table. A file that cannot be opened leaves it empty and returns false.
  bool LoadFromFile(const std::wstring& path);
  void LoadFromMemory(const void* data, size_t size);
  void Clear() { strings_.clear(); }

  // The value with the two-character sequences \r and \n turned into CR and LF; empty for an
  // empty or unknown id.
  std::wstring GetStringViaID(const std::wstring& id) const;
  size_t GetStringCount() const { return strings_.size(); }

 private:
  LangManager() = default;
  void AddLine(const char* line, size_t length);

  std::map<std::wstring, std::wstring> strings_;
};

}  // namespace ui

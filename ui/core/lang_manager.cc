#include "ui/core/lang_manager.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "base/string_util.h"

namespace ui {
namespace {

// A disk line is read in pieces of at most this many bytes; a longer line is split.
constexpr size_t kMaxLineBytes = 4095;

bool IsTrimmed(wchar_t c) { return c == L' ' || c <= 29; }

std::wstring Trim(const std::wstring& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsTrimmed(text[begin])) ++begin;
  while (end > begin && IsTrimmed(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::vector<std::wstring> SplitNonEmpty(const std::wstring& text, wchar_t separator) {
  std::vector<std::wstring> tokens;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::wstring::npos) end = text.size();
    if (end > start) tokens.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return tokens;
}

void ReplaceAll(std::wstring* text, const wchar_t* from, const wchar_t* to) {
  size_t from_length = wcslen(from), to_length = wcslen(to);
  for (size_t pos = text->find(from); pos != std::wstring::npos;
       pos = text->find(from, pos + to_length)) {
    text->replace(pos, from_length, to);
  }
}

}  // namespace

LangManager* LangManager::GetInstance() {
  static LangManager instance;
  return &instance;
}

// A line gives a string only as exactly two non-empty '='-separated tokens; a key with ';'
// (every line starting with ';') is a comment. A leading byte order mark is not part of the key.
void LangManager::AddLine(const char* line, size_t length) {
  if (length >= 3 && memcmp(line, "\xEF\xBB\xBF", 3) == 0) {
    line += 3;
    length -= 3;
  }
  std::wstring text = Trim(nbase::Utf8ToWide(std::string(line, length)));
  if (text.empty()) return;
  std::vector<std::wstring> tokens = SplitNonEmpty(text, L'=');
  if (tokens.size() != 2) return;
  std::wstring key = Trim(tokens[0]);
  std::wstring value = Trim(tokens[1]);
  if (key.find(L';') != std::wstring::npos) return;
  strings_[key] = value;
}

bool LangManager::LoadFromFile(const std::wstring& path) {
  strings_.clear();
  FILE* file = _wfopen(path.c_str(), L"rb");  // binary: a Ctrl-Z byte must not end the file
  if (file == nullptr) return false;
  char buffer[kMaxLineBytes + 1];
  while (fgets(buffer, sizeof(buffer), file) != nullptr) AddLine(buffer, strlen(buffer));
  fclose(file);
  return true;
}

void LangManager::LoadFromMemory(const void* data, size_t size) {
  strings_.clear();
  if (data == nullptr) return;
  const char* bytes = static_cast<const char*>(data);
  size_t start = 0;
  for (size_t i = 0; i <= size; ++i) {
    if (i == size || bytes[i] == '\n' || bytes[i] == '\0') {
      AddLine(bytes + start, i - start);
      start = i + 1;
    }
  }
}

std::wstring LangManager::GetStringViaID(const std::wstring& id) const {
  if (id.empty()) return std::wstring();
  auto it = strings_.find(id);
  if (it == strings_.end()) return std::wstring();
  std::wstring text = it->second;
  ReplaceAll(&text, L"\\r", L"\r");
  ReplaceAll(&text, L"\\n", L"\n");
  return text;
}

}  // namespace ui

#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace ui {
namespace test {

// A path inside the source or build tree (from KESTROVA_SOURCE_DIR / KESTROVA_BINARY_DIR), as
// a Windows path on Wine's Z: drive.
std::wstring SourcePath(const std::wstring& relative);
std::wstring BinaryPath(const std::wstring& relative);

// A fresh empty directory below the temporary directory, ending in '\'.
std::wstring MakeTempDir(const std::wstring& name);

bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
std::string ReadFileBytes(const std::wstring& path);

// A minimal ZIP archive of stored entries (name, content), in the given order.
std::string MakeStoredZip(const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace test
}  // namespace ui

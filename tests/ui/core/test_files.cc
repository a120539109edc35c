#include "tests/ui/core/test_files.h"

#include <stdlib.h>

#include <zlib.h>

#include "base/string_util.h"

namespace ui {
namespace test {
namespace {

std::wstring FromEnvironment(const char* variable, const std::wstring& relative) {
  const char* root = getenv(variable);
  std::wstring path = L"Z:" + nbase::Utf8ToWide(root != nullptr ? root : "") + L"/" + relative;
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

void DeleteTree(const std::wstring& dir) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((dir + L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      DeleteTree(dir + name + L"\\");
      RemoveDirectoryW((dir + name).c_str());
    } else {
      DeleteFileW((dir + name).c_str());
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

void Put16(std::string* bytes, size_t at, size_t value) {
  (*bytes)[at] = static_cast<char>(value & 0xFF);
  (*bytes)[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string* bytes, size_t at, size_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string MakeStoredZip(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string out, directory;
  for (const auto& file : files) {
    uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(file.second.data()),
                         static_cast<uInt>(file.second.size()));
    std::string local(30, '\0');
    Put32(&local, 0, 0x04034b50);
    Put16(&local, 4, 10);
    Put32(&local, 14, crc);
    Put32(&local, 18, file.second.size());
    Put32(&local, 22, file.second.size());
    Put16(&local, 26, file.first.size());
    std::string central(46, '\0');
    Put32(&central, 0, 0x02014b50);
    Put16(&central, 4, 20);
    Put16(&central, 6, 10);
    Put32(&central, 16, crc);
    Put32(&central, 20, file.second.size());
    Put32(&central, 24, file.second.size());
    Put16(&central, 28, file.first.size());
    Put32(&central, 42, out.size());
    out += local + file.first + file.second;
    directory += central + file.first;
  }
  std::string end(22, '\0');
  Put32(&end, 0, 0x06054b50);
  Put16(&end, 8, files.size());
  Put16(&end, 10, files.size());
  Put32(&end, 12, directory.size());
  Put32(&end, 16, out.size());
  return out + directory + end;
}

std::wstring SourcePath(const std::wstring& relative) {
  return FromEnvironment("KESTROVA_SOURCE_DIR", relative);
}

std::wstring BinaryPath(const std::wstring& relative) {
  return FromEnvironment("KESTROVA_BINARY_DIR", relative);
}

std::wstring MakeTempDir(const std::wstring& name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring dir = std::wstring(temp) + L"kestrova_" + name + L"_" +
                     std::to_wstring(GetCurrentProcessId()) + L"\\";
  DeleteTree(dir);
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = bytes.empty() ||
            WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

std::string ReadFileBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::string bytes(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  if (!bytes.empty()) ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  bytes.resize(read);
  return bytes;
}

}  // namespace test
}  // namespace ui

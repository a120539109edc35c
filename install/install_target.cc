/*
 * Picks where the package is downloaded and where the product goes, and prepares the install.
 * DownloadDirCandidates lists folders in the order they are tried, TryDownloadDir checks one of
 * them (length, directory, free space through a FreeSpaceQuery, a package name that can be created
 * and deleted), and ChooseDownloadDir keeps the first that passes. NextFreePackagePath and the
 * install-folder helpers build paths from the header's name constants by plain concatenation.
 * CountProcesses finds or ends running copies of a program by exact executable name, and
 * WriteChannelFile rewrites the product's channel header in place. The functions share no state.
 */
#include "install/install_target.h"

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <tlhelp32.h>

#include <string.h>

#include <memory>

#include "base/string_printf.h"
#include "base/string_util.h"

namespace install {
namespace {

// Passed as a folder id to SHGetSpecialFolderPathW in DefaultProgramFilesDir; when that folder is
// unknown or missing, the system drive's Program Files is used instead.
constexpr int kCsidlProgramFilesX86 = 42;
// Anything bigger is no header the product ships; treat it as unreadable.
constexpr DWORD kMaxChannelFileSize = 1 << 20;

// A missing path gives INVALID_FILE_ATTRIBUTES, whose bits include the directory flag, so it has
// to be ruled out before the mask is tested.
bool IsDirectory(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Returns empty on failure, which every caller takes as "no such folder"; FALSE asks the shell not
// to create the folder.
std::wstring SpecialFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (!::SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE)) return std::wstring();
  return path;
}

// Number 0 gives the plain name and any other number is put in front of it: dir "C:\\t" and number
// 3 give "C:\\t\\3" followed by kPackageFileName.
std::wstring PackagePathIn(const std::wstring& dir, int number) {
  return dir + L"\\" + (number == 0 ? std::wstring() : nbase::StringPrintf(L"%d", number)) +
         kPackageFileName;
}

// Whether a file of that name can be created and deleted again.
bool CanCreateAndDelete(const std::wstring& path) {
  // The file is opened with no sharing and CREATE_ALWAYS, so a file of that name that another
  // process holds open makes this fail and the caller tries the next number.
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(file);
  // Success needs the delete as well, so a folder that allows creating files but not deleting them
  // is rejected.
  return ::DeleteFileW(path.c_str()) != FALSE;
}

}  // namespace

// The product is computed in 64 bits because it can overflow a DWORD: 8 sectors × 512 bytes ×
// 2,000,000 clusters is 8,192,000,000 bytes.
bool SystemFreeSpace(const std::wstring& drive, uint64_t* free_bytes) {
  DWORD sectors_per_cluster = 0, bytes_per_sector = 0, free_clusters = 0, clusters = 0;
  if (!::GetDiskFreeSpaceW(drive.c_str(), &sectors_per_cluster, &bytes_per_sector,
                           &free_clusters, &clusters)) {
    return false;
  }
  *free_bytes = static_cast<uint64_t>(sectors_per_cluster) * bytes_per_sector * free_clusters;
  return true;
}

// kProductFolder starts with a backslash, so one trailing backslash is stripped; a folder ending
// in two backslashes keeps one of them.
std::wstring InstallDirInFolder(const std::wstring& folder) {
  std::wstring dir = folder;
  if (!dir.empty() && dir.back() == L'\\') dir.pop_back();
  return dir + kProductFolder;
}

// The shell's folder is used only if it exists on disk. Otherwise the drive of the system
// directory is used, and that result is not checked: "C:\\Windows\\system32" gives "C:\\Program
// Files".
std::wstring DefaultProgramFilesDir() {
  std::wstring folder = SpecialFolder(kCsidlProgramFilesX86);
  if (!folder.empty() && ::PathFileExistsW(folder.c_str())) return folder;
  wchar_t system[MAX_PATH] = {};
  if (::GetSystemDirectoryW(system, MAX_PATH) == 0) return std::wstring();
  std::wstring drive = system;
  size_t colon = drive.find(L':');
  if (colon == std::wstring::npos) return std::wstring();
  return drive.substr(0, colon + 1) + L"\\Program Files";
}

std::vector<std::wstring> DownloadDirCandidates() {
  std::vector<std::wstring> candidates;
  wchar_t temp[MAX_PATH] = {};
  // GetTempPathW returns the folder with a trailing backslash, so the name is appended directly.
  if (::GetTempPathW(MAX_PATH, temp) > 0) candidates.push_back(std::wstring(temp) + kDownloadFolderName);
  std::wstring desktop = SpecialFolder(CSIDL_DESKTOP);
  if (!desktop.empty()) candidates.push_back(desktop);
  std::wstring app_data = SpecialFolder(CSIDL_APPDATA);
  if (!app_data.empty()) candidates.push_back(app_data + L"\\" + kDownloadFolderName);
  wchar_t module[MAX_PATH] = {};
  if (::GetModuleFileNameW(nullptr, module, MAX_PATH) > 0) {
    ::PathRemoveFileSpecW(module);
    ::PathAddBackslashW(module);
    candidates.push_back(std::wstring(module) + kDownloadFolderName);
  }
  DWORD drives = ::GetLogicalDrives();
  // Bit 0 of the mask is A: and bit 25 is Z:; a mask of 0x0C adds "C:\\" and "D:\\", each with the
  // folder name.
  for (int bit = 0; bit < 26; ++bit) {
    if ((drives & (1u << bit)) == 0) continue;
    candidates.push_back(std::wstring(1, static_cast<wchar_t>(L'A' + bit)) + L":\\" +
                         kDownloadFolderName);
  }
  return candidates;
}

bool TryDownloadDir(const std::wstring& dir, std::wstring* package_path,
                    const FreeSpaceQuery& free_space) {
  if (dir.size() > kMaxDownloadDirLength) return false;
  // The result of CreateDirectoryW is ignored and the second IsDirectory decides. Only the last
  // level is created, so a folder whose parent is missing is rejected.
  if (!IsDirectory(dir)) ::CreateDirectoryW(dir.c_str(), nullptr);
  if (!IsDirectory(dir)) return false;
  // The drive passed to free_space is the text before the first backslash: "C:\\Temp\\x" gives
  // "C:". A path without a backslash cannot name its drive and is rejected.
  size_t backslash = dir.find(L'\\');
  if (backslash == std::wstring::npos) return false;
  uint64_t free_bytes = 0;
  if (!free_space(dir.substr(0, backslash), &free_bytes) || free_bytes < kMinimumFreeBytes) {
    return false;
  }
  // Ten names are tried, the plain one and then 1 to 9. package_path keeps the last name tried
  // even when all of them fail.
  for (int number = 0; number < 10; ++number) {
    *package_path = PackagePathIn(dir, number);
    if (CanCreateAndDelete(*package_path)) return true;
  }
  return false;
}

void ChooseDownloadDir(std::wstring* download_dir, std::wstring* package_path,
                       const FreeSpaceQuery& free_space) {
  // Cleared first, so it stays empty unless a candidate passes; the candidates are listed afresh
  // on each call.
  download_dir->clear();
  for (const std::wstring& candidate : DownloadDirCandidates()) {
    if (TryDownloadDir(candidate, package_path, free_space)) {
      *download_dir = candidate;
      return;
    }
  }
}

// Only checks that no file or folder of the name exists; nothing is created and writing is not
// tested.
std::wstring NextFreePackagePath(const std::wstring& download_dir) {
  std::wstring path;
  for (int number = 0; number < 30; ++number) {
    path = PackagePathIn(download_dir, number);
    if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) break;
  }
  return path;
}

int CountProcesses(const std::wstring& name, bool terminate) {
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
       more = ::Process32NextW(snapshot, &entry)) {
    if (name != entry.szExeFile) continue;  // same length, same code units
    // Only the right to end it: asking for all access fails on Windows XP.
    HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
    if (process != nullptr) {
      // The result of TerminateProcess is not checked, so a process that did not end is still
      // counted.
      if (terminate) ::TerminateProcess(process, 0);
      ::CloseHandle(process);
    }
    ++count;
  }
  ::CloseHandle(snapshot);
  return count;
}

bool WriteChannelFile(const std::wstring& install_dir, const std::wstring& channel) {
  std::wstring path = install_dir + kChannelFileName;
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Closes the handle on every return path below.
  std::unique_ptr<void, decltype(&::CloseHandle)> closer(file, &::CloseHandle);
  DWORD size = ::GetFileSize(file, nullptr);
  if (size == INVALID_FILE_SIZE || size > kMaxChannelFileSize) return false;
  // The extra zero byte makes the buffer a C string for strstr; a zero byte inside the file ends
  // both the search and the kept text there.
  std::string buffer(size + 1, '\0');
  DWORD read = 0;
  if (size > 0 && (!::ReadFile(file, &buffer[0], size, &read, nullptr) || read != size)) {
    return false;
  }
  const char* macro = strstr(buffer.c_str(), kChannelMacro);
  if (macro == nullptr) return false;
  // Keeps everything through the macro name itself. For "#ifndef X\r\n#define M \"old\"\r\n#endif"
  // with macro M, the kept text is "#ifndef X\r\n#define M", and the new quoted channel follows.
  std::string text(buffer.c_str(), macro + strlen(kChannelMacro));
  text += "  \"" + nbase::WideToAnsi(channel) + "\"\r\n\r\n#endif";
  DWORD written = 0;
  // The new text is written from offset 0 over the old content.
  if (::SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
      !::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
      written != text.size()) {
    return false;
  }
  // A shorter text than before must not leave the old tail after "#endif".
  return ::SetEndOfFile(file) != FALSE;
}

}  // namespace install

// Test stand-in for the product's full package (never shipped): a silent installer run as
// "PACKAGE /S /D=DIR". It creates DIR with the product program "Kestrova.exe" (carried as resource
// 1) and the channel header "z7kestrova.config.h", can leave the product running, waits, and
// exits with the code its behaviour block names (package_behaviour.h). Every run appends its
// command line to "PACKAGE.runs", which also counts the runs for fail_runs, and, when it ends,
// the moments it was created and ended to "PACKAGE.times" (for the installation benchmark).
//
// Exit codes of its own: 87 for a command line without "/S" or "/D=", 13 for a file without a
// behaviour block; a step that fails exits with the system's error code.
#include <windows.h>

#include <string>

#include "base/string_util.h"
#include "tests/support/test_package/package_behaviour.h"
#include "tests/support/test_package/silent_command_line.h"

namespace {

constexpr int kProductResource = 1;
constexpr wchar_t kProductName[] = L"Kestrova.exe";
constexpr wchar_t kConfigName[] = L"z7kestrova.config.h";
constexpr wchar_t kStayName[] = L"Kestrova.stay";  // read by the product: how long it stays

std::wstring OwnPath() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

bool WriteFileBytes(const std::wstring& path, const void* data, DWORD size, bool append) {
  HANDLE file = CreateFileW(path.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ,
                            nullptr, append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, data, size, &written, nullptr) && written == size;
  CloseHandle(file);
  return ok;
}

bool WriteText(const std::wstring& path, const std::string& text) {
  return WriteFileBytes(path, text.data(), static_cast<DWORD>(text.size()), false);
}

// Appends the command line to the run log and returns the number of this run (1 for the first).
DWORD LogRun(const std::wstring& log_path, const std::wstring& command_line) {
  DWORD runs = 1;
  HANDLE file = CreateFileW(log_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
      for (DWORD i = 0; i < read; ++i) runs += buffer[i] == '\n';
    }
    CloseHandle(file);
  }
  std::string line = nbase::WideToUtf8(command_line) + "\r\n";
  WriteFileBytes(log_path, line.data(), static_cast<DWORD>(line.size()), true);
  return runs;
}

// Creates the folder and every missing folder above it.
bool CreateFolderPath(const std::wstring& dir) {
  for (size_t at = dir.find_first_of(L"\\/", 3); at != std::wstring::npos;
       at = dir.find_first_of(L"\\/", at + 1)) {
    CreateDirectoryW(dir.substr(0, at).c_str(), nullptr);
  }
  CreateDirectoryW(dir.c_str(), nullptr);
  DWORD attributes = GetFileAttributesW(dir.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ExtractProduct(const std::wstring& path) {
  HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(kProductResource), MAKEINTRESOURCEW(10));
  const void* data = info ? LockResource(LoadResource(nullptr, info)) : nullptr;
  return data != nullptr && WriteFileBytes(path, data, SizeofResource(nullptr, info), false);
}

// The header in the form the installer rewrites: the macro's line ends in the quoted channel,
// then a blank line and "#endif" without a line end.
std::string ConfigHeader(const PackageBehaviour& behaviour) {
  std::string text = "#ifndef Z7KESTROVA_CONFIG_H\r\n#define Z7KESTROVA_CONFIG_H\r\n\r\n";
  if (behaviour.config == PackageBehaviour::ConfigFile::kWithMacro) {
    text += "#define Z7KESTROVA_RECOVER_CHANNEL  \"" +
            nbase::WideToAnsi(nbase::Utf8ToWide(behaviour.channel)) + "\"\r\n\r\n";
  }
  return text + "#endif";
}

bool StartProduct(const std::wstring& dir) {
  std::wstring command_line = L"\"" + dir + L"\\" + kProductName + L"\" --started-by-package";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &command_line[0], nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(),
                      &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// The error code of a failed step; never 0, which would read as success.
DWORD FailureCode() {
  DWORD error = GetLastError();
  return error != 0 ? error : ERROR_GEN_FAILURE;
}

// Puts the product and its files into the folder; 0 or the error code of the step that failed.
DWORD Install(const std::wstring& dir, const PackageBehaviour& behaviour) {
  const std::wstring stay_path = dir + L"\\" + kStayName;
  if (!CreateFolderPath(dir) || !ExtractProduct(dir + L"\\" + kProductName)) return FailureCode();
  if (behaviour.config != PackageBehaviour::ConfigFile::kNone &&
      !WriteText(dir + L"\\" + kConfigName, ConfigHeader(behaviour))) {
    return FailureCode();
  }
  if (behaviour.product_stays_ms == 0) {
    DeleteFileW(stay_path.c_str());
    return 0;
  }
  if (!WriteText(stay_path, std::to_string(behaviour.product_stays_ms)) || !StartProduct(dir)) {
    return FailureCode();
  }
  return 0;
}

// Milliseconds since 1970 of a system file time, the clock the benchmark's other moments use.
uint64_t UnixMs(const FILETIME& time) {
  constexpr uint64_t k1601To1970Ms = 11644473600000ULL;
  return ((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 10000 -
         k1601To1970Ms;
}

// Appends "created=MS ended=MS": the process's creation (the loader's work included) and now.
void LogTimes(const std::wstring& log_path) {
  FILETIME created, exited, kernel, user, now;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return;
  GetSystemTimeAsFileTime(&now);
  std::string line = "created=" + std::to_string(UnixMs(created)) +
                     " ended=" + std::to_string(UnixMs(now)) + "\r\n";
  WriteFileBytes(log_path, line.data(), static_cast<DWORD>(line.size()), true);
}

DWORD RunPackage(const std::wstring& own_path) {
  const std::wstring command_line = GetCommandLineW();
  DWORD run = LogRun(own_path + L".runs", command_line);
  PackageBehaviour behaviour;
  if (!ReadPackageBehaviour(own_path, &behaviour)) {
    OutputDebugStringW(L"test package: no behaviour block\n");
    return ERROR_INVALID_DATA;
  }
  std::wstring dir;
  if (!ParseSilentInstall(command_line, &dir)) {
    OutputDebugStringW(L"test package: not a silent install command line\n");
    return ERROR_INVALID_PARAMETER;
  }
  // A running program cannot delete its own file, but it can rename it.
  if (behaviour.move_self != 0 &&
      !MoveFileExW(own_path.c_str(), (own_path + L".moved").c_str(), MOVEFILE_REPLACE_EXISTING)) {
    OutputDebugStringW(L"test package: could not move its own file\n");
  }
  if (run <= behaviour.fail_runs) return behaviour.fail_code;
  DWORD error = Install(dir, behaviour);
  if (error != 0) {
    OutputDebugStringW((L"test package: installing into " + dir + L" failed\n").c_str());
    return error;
  }
  Sleep(behaviour.delay_ms);
  return behaviour.exit_code;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  const std::wstring own_path = OwnPath();
  DWORD exit_code = RunPackage(own_path);
  LogTimes(own_path + L".times");
  return static_cast<int>(exit_code);
}

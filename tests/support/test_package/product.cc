// Test stand-in for the installed product "Kestrova.exe" (never shipped). It appends its
// arguments as one UTF-8 line to "Kestrova.args.txt" in its own folder, so tests can see how it
// was started, and stays running for as many milliseconds as "Kestrova.stay" beside it says
// (the test package writes that file), so a running-product check finds it by name.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "base/string_util.h"

namespace {

std::wstring OwnFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// The command line after the program's own path, as Windows passes it.
std::wstring Arguments() {
  const wchar_t* text = GetCommandLineW();
  bool quoted = false;
  for (; *text != L'\0' && (quoted || (*text != L' ' && *text != L'\t')); ++text) {
    if (*text == L'"') quoted = !quoted;
  }
  while (*text == L' ' || *text == L'\t') ++text;
  return text;
}

void AppendLine(const std::wstring& path, const std::string& line) {
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

DWORD StayMilliseconds(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  char text[32] = {};
  DWORD read = 0;
  ReadFile(file, text, sizeof(text) - 1, &read, nullptr);
  CloseHandle(file);
  return std::strtoul(text, nullptr, 10);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  const std::wstring folder = OwnFolder();
  AppendLine(folder + L"Kestrova.args.txt", nbase::WideToUtf8(Arguments()) + "\r\n");
  Sleep(StayMilliseconds(folder + L"Kestrova.stay"));
  return 0;
}

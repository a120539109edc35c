// Test stand-in for the installed product "Kestrova.exe" and, served under their names, for the
// runtime installers (never shipped). It appends its arguments as one UTF-8 line to
// "NAME.args.txt" in its own folder (NAME being its file name without ".exe", so
// "Kestrova.args.txt"), so tests can see how it was started, and stays running for as many
// milliseconds as "NAME.stay" beside it says (the test package writes "Kestrova.stay"), so a
// running-product check finds it by name. Plain Win32 only, so the program stays a few kilobytes.
#include <windows.h>

#include <cstdlib>
#include <cwchar>

namespace {

// The command line after the program's own path, as Windows passes it.
const wchar_t* Arguments() {
  const wchar_t* text = GetCommandLineW();
  bool quoted = false;
  for (; *text != L'\0' && (quoted || (*text != L' ' && *text != L'\t')); ++text) {
    if (*text == L'"') quoted = !quoted;
  }
  while (*text == L' ' || *text == L'\t') ++text;
  return text;
}

// `base` and `suffix` together fit into MAX_PATH + 32 characters.
void PathWithSuffix(const wchar_t* base, const wchar_t* suffix, wchar_t* path_out) {
  lstrcpyW(path_out, base);
  lstrcatW(path_out, suffix);
}

void AppendArguments(const wchar_t* path) {
  HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  static char line[65536];
  int length = WideCharToMultiByte(CP_UTF8, 0, Arguments(), -1, line, sizeof(line) - 2, nullptr,
                                   nullptr);
  length = length > 0 ? length - 1 : 0;  // without the terminating zero
  line[length++] = '\r';
  line[length++] = '\n';
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(file);
}

DWORD StayMilliseconds(const wchar_t* path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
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
  // "DIR\NAME" of "DIR\NAME.exe": the files beside it are named after it.
  wchar_t base[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, base, MAX_PATH);
  wchar_t* dot = wcsrchr(base, L'.');
  if (dot != nullptr && wcschr(dot, L'\\') == nullptr) *dot = L'\0';
  wchar_t path[MAX_PATH + 32];
  PathWithSuffix(base, L".args.txt", path);
  AppendArguments(path);
  PathWithSuffix(base, L".stay", path);
  Sleep(StayMilliseconds(path));
  return 0;
}

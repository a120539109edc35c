#include "base/system_library.h"

#include <string>

namespace nbase {
namespace {

// Not in the XP-era headers the program builds against.
constexpr DWORD kLoadLibrarySearchSystem32 = 0x00000800;

using SetDefaultDllDirectoriesFunc = BOOL(WINAPI*)(DWORD);
using SetDllDirectoryWFunc = BOOL(WINAPI*)(LPCWSTR);

// A kernel32 export looked up at run time: the program also starts on systems that lack it.
template <typename Function>
Function GetKernel32Function(const char* name) {
  HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");  // always loaded
  if (kernel32 == nullptr) return nullptr;
  FARPROC address = GetProcAddress(kernel32, name);
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

bool IsBareFileName(const wchar_t* name) {
  if (name == nullptr || name[0] == L'\0') return false;
  for (const wchar_t* c = name; *c; ++c) {
    if (*c == L'\\' || *c == L'/' || *c == L':') return false;
  }
  return true;
}

}  // namespace

HMODULE LoadSystemLibrary(const wchar_t* name) {
  if (!IsBareFileName(name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  wchar_t folder[MAX_PATH];
  UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    if (length >= MAX_PATH) SetLastError(ERROR_BUFFER_OVERFLOW);
    return nullptr;
  }
  std::wstring path(folder, length);
  if (path.back() != L'\\') path += L'\\';
  path += name;
  return LoadLibraryW(path.c_str());
}

bool RestrictLibrarySearchToSystem() {
  // An empty string removes the current directory from the search order (XP SP1 and later).
  if (auto set_dll_directory = GetKernel32Function<SetDllDirectoryWFunc>("SetDllDirectoryW")) {
    set_dll_directory(L"");
  }
  // Windows 8, and Vista or 7 with the update that added it; XP lacks it. Without it, libraries
  // loaded by bare name could still come from the program's folder, which is why every run-time
  // load goes through LoadSystemLibrary.
  auto set_default_dll_directories =
      GetKernel32Function<SetDefaultDllDirectoriesFunc>("SetDefaultDllDirectories");
  return set_default_dll_directories != nullptr &&
         set_default_dll_directories(kLoadLibrarySearchSystem32) != FALSE;
}

}  // namespace nbase

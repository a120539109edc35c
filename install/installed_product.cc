#include "install/installed_product.h"

#include "install/install_target.h"

namespace install {
namespace {

constexpr DWORD kMaxDisplayNameBytes = 512;

// The value as text. It is read into a buffer one character larger than the value may be and
// terminated by us: a value that fills the buffer without its own terminator, or a failed read,
// never makes the search run past the buffer.
std::wstring ReadDisplayName(HKEY key) {
  wchar_t text[kMaxDisplayNameBytes / sizeof(wchar_t) + 1] = {};
  DWORD size = kMaxDisplayNameBytes;
  if (::RegQueryValueExW(key, L"DisplayName", nullptr, nullptr, reinterpret_cast<BYTE*>(text),
                         &size) != ERROR_SUCCESS) {
    return std::wstring();
  }
  text[size / sizeof(wchar_t)] = L'\0';
  return text;
}

}  // namespace

bool HasProductProgram(const std::wstring& folder) {
  const std::wstring program = folder + L"\\" + kProductExecutable;
  return ::GetFileAttributesW(program.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FindInUninstallList(REGSAM extra_access) {
  HKEY list = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallListKey, 0, KEY_READ | extra_access, &list) !=
      ERROR_SUCCESS) {
    return false;
  }
  bool found = false;
  wchar_t name[256];
  for (DWORD index = 0; !found; ++index) {
    DWORD length = 256;
    if (::RegEnumKeyExW(list, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    ::OutputDebugStringW(name);
    HKEY entry = nullptr;
    if (::RegOpenKeyExW(list, name, 0, KEY_READ | extra_access, &entry) != ERROR_SUCCESS) continue;
    const std::wstring display_name = ReadDisplayName(entry);
    found = display_name.find(kProductDisplayName) != std::wstring::npos;
    ::OutputDebugStringW((display_name + L"\n").c_str());
    ::RegCloseKey(entry);
  }
  ::RegCloseKey(list);
  return found;
}

}  // namespace install

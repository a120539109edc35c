#include "report/registry_util.h"

#include <windows.h>

namespace {

// The longest value text read back, in UTF-16 units, not counting a terminating NUL.
constexpr DWORD kMaxValueChars = 260;

}  // namespace

std::wstring RegReadString(const std::wstring& key_path, const std::wstring& value_name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key_path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return std::wstring();
  }
  // One spare unit keeps the buffer terminated whatever the stored data ends with.
  wchar_t buffer[kMaxValueChars + 1] = {};
  DWORD size = kMaxValueChars * sizeof(wchar_t);
  LONG status = RegQueryValueExW(key, value_name.c_str(), nullptr, nullptr,
                                 reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  // ERROR_MORE_DATA leaves the buffer's content undefined: such a value reads as missing.
  if (status != ERROR_SUCCESS) return std::wstring();
  return std::wstring(buffer);
}

bool RegWriteString(const std::wstring& key_path, const std::wstring& value_name,
                    const std::wstring& value) {
  const REGSAM access = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key_path.c_str(), 0, access, &key) != ERROR_SUCCESS &&
      RegCreateKeyExW(HKEY_CURRENT_USER, key_path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      access, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  DWORD size = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  LONG status = RegSetValueExW(key, value_name.c_str(), 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(value.c_str()), size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

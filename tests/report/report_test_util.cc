/*
 * Registry helpers for HKEY_CURRENT_USER that call Win32 directly; writes create missing keys, and
 * writes and deletions ignore failures.
 */
#include "tests/report/report_test_util.h"

#include <shlwapi.h>

const wchar_t kInternetSettingsKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

void DeleteUserKey(const std::wstring& key_path) {
  SHDeleteKeyW(HKEY_CURRENT_USER, key_path.c_str());  // the key with everything below it
}

bool ReadUserValue(const std::wstring& key_path, const std::wstring& value_name, DWORD* type_out,
                   std::wstring* text_out) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key_path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  wchar_t buffer[2048] = {};
  // One wchar_t of the zeroed buffer is held back, so data that fills the rest is still followed
  // by a NUL.
  DWORD size = sizeof(buffer) - sizeof(wchar_t);
  LONG status = RegQueryValueExW(key, value_name.c_str(), nullptr, type_out,
                                 reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return false;
  // size is in bytes after the call and the text keeps any NULs of the data, so a REG_SZ "ab"
  // reads as the three characters "ab\0".
  text_out->assign(buffer, size / sizeof(wchar_t));
  return true;
}

void WriteUserBinary(const std::wstring& key_path, const std::wstring& value_name, DWORD type,
                     const void* data, DWORD size) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS) {
    return;
  }
  RegSetValueExW(key, value_name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
}

void WriteUserString(const std::wstring& key_path, const std::wstring& value_name,
                     const std::wstring& text) {
  // The size counts the terminating NUL: "abc" is written as 8 bytes.
  WriteUserBinary(key_path, value_name, REG_SZ, text.c_str(),
                  static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void DeleteUserValue(const std::wstring& key_path, const std::wstring& value_name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key_path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
    return;
  }
  RegDeleteValueW(key, value_name.c_str());
  RegCloseKey(key);
}

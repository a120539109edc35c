#pragma once

#include <windows.h>

#include <string>

// Registry access for the tests, straight through the Win32 API so that the code under test is
// not used to check itself.

// Deletes |key_path| under HKEY_CURRENT_USER with everything below it; a missing key is fine.
void DeleteUserKey(const std::wstring& key_path);

// Raw value data, or false when the value is missing.
bool ReadUserValue(const std::wstring& key_path, const std::wstring& value_name, DWORD* type_out,
                   std::wstring* text_out);

void WriteUserString(const std::wstring& key_path, const std::wstring& value_name,
                     const std::wstring& text);
void WriteUserBinary(const std::wstring& key_path, const std::wstring& value_name, DWORD type,
                     const void* data, DWORD size);
void DeleteUserValue(const std::wstring& key_path, const std::wstring& value_name);

// The Internet settings key that holds the system proxy.
extern const wchar_t kInternetSettingsKey[];

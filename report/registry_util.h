#pragma once

#include <string>

// String values under HKEY_CURRENT_USER.

// The value's text up to its first NUL; at most 520 bytes of data are read. Empty when the key or
// value is missing, or when the value is longer than that (it is never returned cut short).
// The value's type is not checked.
std::wstring RegReadString(const std::wstring& key_path, const std::wstring& value_name);

// Stores |value| as REG_SZ (with its terminating NUL), creating the key when needed. Returns
// false when the key cannot be opened or created or the value cannot be written.
bool RegWriteString(const std::wstring& key_path, const std::wstring& value_name,
                    const std::wstring& value);

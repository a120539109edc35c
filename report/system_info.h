#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Machine facts that accompany every event report and HTTP request.

// Registry keys under HKEY_CURRENT_USER that both hold the machine identifier ("UniqueId").
extern const wchar_t kAppInfoKey[];     // "Software\\Kestrova\\AppInfo"
extern const wchar_t kLegacyAppKey[];   // "Software\\orv"
extern const wchar_t kUniqueIdValue[];  // "UniqueId"

// "%d.%d.%d.%d" of the file version of |path| (the running executable when empty), or "1.0.0.0".
// The first call fills a process-wide cache that every later call returns, whatever it names.
std::wstring GetFileVersionText(const std::wstring& path = std::wstring());

// The machine identifier: 32 upper-case hexadecimal digits. Taken from the registry (either key;
// a value found under one is copied to the other) or made from a new GUID and stored under both.
// Cached for the process after the first call.
std::wstring GetUniqueId();

// "WIN7_7601 X64" and the like, from RtlGetVersion and IsWow64Process; "WINUnknow" alone when the
// version cannot be read.
std::wstring GetOsName();

// The OS name for a version (|version_known| false: RtlGetVersion missing or failed) and
// whether the process runs under WOW64.
std::wstring OsNameFromVersion(bool version_known, uint32_t major, uint32_t minor, uint32_t build,
                               bool is_wow64);

// The channel carried in resource 138 of type "CHANNEL" of the running executable. False (out
// untouched) when the resource is missing or refused; see DecodeChannel.
bool GetChannel(std::wstring* out);

// Decodes channel resource bytes: UTF-8 text padded with spaces, cut at the first space (or NUL).
// Text that is not valid UTF-8 gives an empty channel (still true). A resource over 260 bytes is
// refused (false) unless its name ends within the first 260 bytes.
bool DecodeChannel(const void* bytes, size_t size, std::wstring* out);

// MD5 of the bytes of |text| as 32 upper-case hexadecimal digits.
std::string Md5Hex(const std::string& text);
// The same digest as 16 raw bytes.
void Md5Raw(const std::string& text, uint8_t digest_out[16]);

// Empties the version and identifier caches, so a test can act as a fresh process.
void ResetSystemInfoCachesForTesting();

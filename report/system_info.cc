#include "report/system_info.h"

#include <windows.h>

#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/lock.h"
#include "base/md5.h"
#include "base/string_printf.h"
#include "base/string_util.h"
#include "report/registry_util.h"

const wchar_t kAppInfoKey[] = L"Software\\Kestrova\\AppInfo";
const wchar_t kLegacyAppKey[] = L"Software\\orv";
const wchar_t kUniqueIdValue[] = L"UniqueId";

namespace {

constexpr WORD kChannelResourceId = 138;
constexpr size_t kMaxChannelBytes = 260;

// The two process-wide caches. Filled once, normally on the UI thread during start-up; the lock
// keeps a first call from two threads at once from tearing the strings.
nbase::Lock g_cache_lock;
std::wstring g_version_cache;
std::wstring g_unique_id_cache;

std::wstring ReadFileVersion(const std::wstring& path) {
  wchar_t module_path[MAX_PATH + 1] = {};
  std::wstring file = path;
  if (file.empty()) {
    GetModuleFileNameW(nullptr, module_path, MAX_PATH);
    file = module_path;
  }
  DWORD size = GetFileVersionInfoSizeW(file.c_str(), nullptr);
  if (size == 0) return L"1.0.0.0";
  std::string block(size, '\0');
  if (!GetFileVersionInfoW(file.c_str(), 0, size, &block[0])) return L"1.0.0.0";
  VS_FIXEDFILEINFO* info = nullptr;
  UINT info_size = 0;
  if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &info_size) ||
      !info || info_size < sizeof(VS_FIXEDFILEINFO)) {
    return L"1.0.0.0";
  }
  return nbase::StringPrintf(L"%d.%d.%d.%d", HIWORD(info->dwFileVersionMS),
                             LOWORD(info->dwFileVersionMS), HIWORD(info->dwFileVersionLS),
                             LOWORD(info->dwFileVersionLS));
}

// The text the identifier is derived from: a new GUID, or the time when no GUID can be made.
std::string MakeIdentifierSeed() {
  GUID guid = {};
  if (SUCCEEDED(CoCreateGuid(&guid))) {
    return nbase::StringPrintf("{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                               static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3,
                               guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                               guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  }
  FILETIME now = {};
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER ticks;
  ticks.LowPart = now.dwLowDateTime;
  ticks.HighPart = now.dwHighDateTime;
  return std::to_string(ticks.QuadPart / 10000);  // milliseconds since 1601
}

// A function of |module| looked up by name; null when the module or the function is missing.
template <typename Function>
Function LookUpFunction(const char* module, const char* name) {
  HMODULE handle = GetModuleHandleA(module);
  FARPROC address = handle ? GetProcAddress(handle, name) : nullptr;
  // Through the generic function type, which any function pointer converts to and from.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF, no sequence
// cut off at the end.
bool IsValidUtf8(const unsigned char* text, size_t length) {
  size_t i = 0;
  while (i < length) {
    unsigned char lead = text[i];
    size_t extra;
    unsigned char low = 0x80, high = 0xBF;  // range of the first continuation byte
    if (lead < 0x80) {
      extra = 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (length - i - 1 < extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char byte = text[i + k];
      if (k == 1 ? (byte < low || byte > high) : (byte < 0x80 || byte > 0xBF)) return false;
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace

std::wstring GetFileVersionText(const std::wstring& path) {
  nbase::AutoLock hold(g_cache_lock);
  if (g_version_cache.empty()) g_version_cache = ReadFileVersion(path);
  return g_version_cache;
}

// Registry failures are not fatal: an unreadable value counts as missing and a failed write is
// not retried; the identifier made here stays this process's identifier either way.
std::wstring GetUniqueId() {
  nbase::AutoLock hold(g_cache_lock);
  if (!g_unique_id_cache.empty()) return g_unique_id_cache;
  std::wstring id = RegReadString(kAppInfoKey, kUniqueIdValue);
  if (!id.empty()) {
    RegWriteString(kLegacyAppKey, kUniqueIdValue, id);
  } else if (!(id = RegReadString(kLegacyAppKey, kUniqueIdValue)).empty()) {
    RegWriteString(kAppInfoKey, kUniqueIdValue, id);
  } else {
    id = nbase::Utf8ToWide(Md5Hex(MakeIdentifierSeed()));
    RegWriteString(kAppInfoKey, kUniqueIdValue, id);
    RegWriteString(kLegacyAppKey, kUniqueIdValue, id);
  }
  g_unique_id_cache = id;
  return id;
}

std::wstring GetOsName() {
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, BOOL*);
  using RtlGetVersionFn = LONG(WINAPI*)(RTL_OSVERSIONINFOW*);
  BOOL wow64 = FALSE;
  auto is_wow64_process = LookUpFunction<IsWow64ProcessFn>("kernel32.dll", "IsWow64Process");
  if (is_wow64_process && !is_wow64_process(GetCurrentProcess(), &wow64)) wow64 = FALSE;

  RTL_OSVERSIONINFOW version = {};
  version.dwOSVersionInfoSize = sizeof(version);
  auto rtl_get_version = LookUpFunction<RtlGetVersionFn>("ntdll.dll", "RtlGetVersion");
  bool known = rtl_get_version && rtl_get_version(&version) == 0;
  return OsNameFromVersion(known, version.dwMajorVersion, version.dwMinorVersion,
                           version.dwBuildNumber, wow64 != FALSE);
}

std::wstring OsNameFromVersion(bool version_known, uint32_t major, uint32_t minor, uint32_t build,
                               bool is_wow64) {
  if (!version_known) return L"WINUnknow";
  const wchar_t* name = L"WINUnknow";
  if (major == 5 && minor == 1) {
    name = build == 2600 ? L"WINXP_2600" : L"WINXP";
  } else if (major == 6 && minor == 1) {
    name = build == 7601 ? L"WIN7_7601" : build == 7600 ? L"WIN7_7600" : L"WIN7";
  } else if (major == 6 && minor == 2) {
    name = build == 9200 ? L"WIN8_9200" : L"WIN8";
  } else if (major == 6 && minor == 3) {
    name = build == 9600 ? L"WIN81_9600" : L"WIN81";
  } else if (major == 10 && minor == 0 && build == 10240) {
    name = L"WIN10_10240";
  } else if (major == 10 && minor == 0 && build == 10586) {
    name = L"WIN10_10586";
  } else if (major == 10 && minor == 0 && build == 14393) {
    name = L"WIN10_14393";
  } else if (major == 10) {
    name = build < 22000 ? L"WIN10" : L"WIN11";
  }
  return std::wstring(name) + (is_wow64 ? L" X64" : L" X86");
}

bool GetChannel(std::wstring* out) {
  HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(kChannelResourceId), L"CHANNEL");
  if (!resource) return false;
  HGLOBAL loaded = LoadResource(nullptr, resource);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return false;
  return DecodeChannel(bytes, SizeofResource(nullptr, resource), out);
}

// The name ends at the first space (the padding) or NUL. A name that does not end within 260
// bytes would come out cut, a different channel than the one built in, so it is refused and the
// caller falls back to its default.
bool DecodeChannel(const void* bytes, size_t size, std::wstring* out) {
  const unsigned char* text = static_cast<const unsigned char*>(bytes);
  size_t scan = std::min(size, kMaxChannelBytes);
  size_t length = 0;
  while (length < scan && text[length] != ' ' && text[length] != '\0') ++length;
  // A name of exactly 260 bytes still ends in time when padding follows it.
  bool ended = length < kMaxChannelBytes || size == kMaxChannelBytes ||
               text[kMaxChannelBytes] == ' ' || text[kMaxChannelBytes] == '\0';
  if (!ended) return false;
  if (!IsValidUtf8(text, length)) {
    out->clear();
    return true;
  }
  *out = nbase::Utf8ToWide(std::string(reinterpret_cast<const char*>(text), length));
  return true;
}

std::string Md5Hex(const std::string& text) {
  return nbase::Md5DigestToHex(nbase::Md5Sum(text));
}

void Md5Raw(const std::string& text, uint8_t digest_out[16]) {
  nbase::Md5Digest digest = nbase::Md5Sum(text);
  memcpy(digest_out, digest.data(), digest.size());
}

void ResetSystemInfoCachesForTesting() {
  nbase::AutoLock hold(g_cache_lock);
  g_version_cache.clear();
  g_unique_id_cache.clear();
}

/*
 * Reads the running system's major and minor version once, through RtlGetVersion, and answers
 * whether it is at least a requested version.
 */
#include "ui/core/os_version.h"

#include <windows.h>

namespace ui {
namespace {

struct OsVersion {
  DWORD major = 0;
  DWORD minor = 0;
};

OsVersion QueryOsVersion() {
  OsVersion version;
  using RtlGetVersionFunc = LONG(WINAPI*)(OSVERSIONINFOW*);
  auto rtl_get_version = GetSystemFunction<RtlGetVersionFunc>(L"ntdll.dll", "RtlGetVersion");
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  if (rtl_get_version != nullptr && rtl_get_version(&info) == 0) {
    version.major = info.dwMajorVersion;
    version.minor = info.dwMinorVersion;
  }
  return version;
}

}  // namespace

bool IsWindowsVersionOrLater(unsigned long major, unsigned long minor) {
  // Queried on the first call only. If RtlGetVersion is missing or fails, the version stays 0.0,
  // so any request above 0.0 answers false.
  static const OsVersion version = QueryOsVersion();
  return version.major > major || (version.major == major && version.minor >= minor);
}

}  // namespace ui

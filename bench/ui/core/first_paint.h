#pragma once

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>

#include "base/system_library.h"

namespace bench {

// 100-nanosecond ticks of a FILETIME.
inline ULONGLONG Ticks(const FILETIME& time) {
  return static_cast<ULONGLONG>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

// Milliseconds from the moment the system created this process to now.
inline double MsSinceProcessCreation() {
  FILETIME creation, exit, kernel, user, now;
  if (!::GetProcessTimes(::GetCurrentProcess(), &creation, &exit, &kernel, &user)) return -1;
  ::GetSystemTimeAsFileTime(&now);
  return static_cast<double>(Ticks(now) - Ticks(creation)) / 10000.0;
}

// The wall clock in milliseconds since 1970, comparable with a launcher's clock on the host.
inline double UnixMsNow() {
  constexpr ULONGLONG kTicksFrom1601To1970 = 116444736000000000ULL;
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  return static_cast<double>(Ticks(now) - kTicksFrom1601To1970) / 10000.0;
}

// The process's peak working set in KiB; 0 when psapi is missing. psapi is looked up at run
// time so that the program keeps importing only what every supported system has.
inline SIZE_T PeakWorkingSetKib() {
  using GetMemoryInfo = BOOL(WINAPI*)(HANDLE, PPROCESS_MEMORY_COUNTERS, DWORD);
  static GetMemoryInfo get_memory_info = [] {
    HMODULE psapi = nbase::LoadSystemLibrary(L"psapi.dll");
    FARPROC address = psapi ? ::GetProcAddress(psapi, "GetProcessMemoryInfo") : nullptr;
    return reinterpret_cast<GetMemoryInfo>(reinterpret_cast<void*>(address));
  }();
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  if (!get_memory_info || !get_memory_info(::GetCurrentProcess(), &counters, sizeof(counters))) {
    return 0;
  }
  return counters.PeakWorkingSetSize / 1024;
}

// One line about a moment of the window's start: "<what> since_creation_ms=… unix_ms=…
// peak_ws_kib=…", the format the window benchmark's driver reads.
inline std::string StartMomentLine(const char* what) {
  char line[160];
  std::snprintf(line, sizeof(line), "%s since_creation_ms=%.1f unix_ms=%.1f peak_ws_kib=%lu",
                what, MsSinceProcessCreation(), UnixMsNow(),
                static_cast<unsigned long>(PeakWorkingSetKib()));
  return line;
}

}  // namespace bench

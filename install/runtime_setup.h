#pragma once

#include <stdint.h>

#include <functional>
#include <string>

#include "net/package_download.h"

// The Visual C++ 14 runtime the installed product needs: found in the registry, or downloaded
// and started silently.
namespace install {

inline constexpr wchar_t kRuntimeX86Key[] =
    L"SOFTWARE\\Microsoft\\VisualStudio\\14.0\\VC\\Runtimes\\x86";
inline constexpr wchar_t kRuntimeX64Key[] =
    L"SOFTWARE\\Microsoft\\VisualStudio\\14.0\\VC\\Runtimes\\x64";
inline constexpr wchar_t kRuntimeInstallArguments[] = L"/install /quiet /norestart";
inline constexpr int kRuntimeDownloadAttempts = 3;

// Whether the runtime under |key_path| (HKEY_LOCAL_MACHINE, 32-bit view) is marked present:
// a 4-byte "Installed" equal to 1. A missing or unreadable key or value counts as absent.
bool IsRuntimeInstalled(const wchar_t* key_path);

// Whether the system itself is 64-bit (x64 or Itanium), whatever this 32-bit program runs as.
bool IsNative64BitSystem();

struct RuntimeSetup {
  std::wstring url_base;      // "http://host" of the runtime installers
  std::wstring download_dir;  // where the installers are saved (and stay)
  bool native_64bit = false;
  // Downloads |url| to |path|; 0 or more is success.
  std::function<int32_t(const std::wstring& url, const std::wstring& path)> download;
  net::ReportFunction report;
};

// Checks both runtimes, downloads and starts the missing ones (three download attempts each;
// the installers are not waited for), and reports "vc_redist" when anything was missing.
// Returns the report's pairs (reported or not).
net::ReportData InstallRuntime(const RuntimeSetup& setup);

// The download the installer uses for the runtimes: the URL moniker with the stall guard, with
// the progress counters cleared first so an old value cannot disarm the guard.
int32_t DownloadRuntimeInstaller(const std::wstring& url, const std::wstring& path);

}  // namespace install

/*
 * Makes sure the x86 runtime, and on a 64-bit system the x64 runtime, are present. InstallRuntime
 * runs EnsureRuntime for each RuntimeKind, which checks the registry through IsRuntimeInstalled
 * and, when the runtime is missing, downloads that kind's installer into the download folder
 * through setup.download and starts it without waiting. Each outcome becomes a report pair under
 * its report_key, and the pairs are sent only when some runtime was missing.
 * DownloadRuntimeInstaller is a download function callers can place in RuntimeSetup.
 */
#include "install/runtime_setup.h"

#include <windows.h>

#include "install/process_start.h"
#include "net/moniker_download.h"

namespace install {
namespace {

constexpr int kRuntimeDownloadSeconds = 300;

// One runtime: its report key, its registry key, its URL path under setup.url_base and its file
// name under setup.download_dir.
struct RuntimeKind {
  const wchar_t* report_key;
  const wchar_t* registry_key;
  const wchar_t* url_path;
  const wchar_t* file_name;
};

constexpr RuntimeKind kX86 = {L"x86", kRuntimeX86Key, L"/app3/Kestrova/vc_redist.x86.exe",
                              L"\\vc_redist.x86.exe"};
constexpr RuntimeKind kX64 = {L"x64", kRuntimeX64Key, L"/app3/Kestrova/vc_redist.x64.exe",
                              L"\\vc_redist.x64.exe"};

// "existed" when present; otherwise the outcome of fetching and starting its installer.
// |changed| is set when the runtime was missing.
std::wstring EnsureRuntime(const RuntimeSetup& setup, const RuntimeKind& kind, bool* changed) {
  // changed is left alone when the runtime is present, so across both kinds it can only turn true.
  if (IsRuntimeInstalled(kind.registry_key)) return L"existed";
  *changed = true;
  const std::wstring url = setup.url_base + kind.url_path;
  const std::wstring path = setup.download_dir + kind.file_name;
  for (int attempt = 0; attempt < kRuntimeDownloadAttempts; ++attempt) {
    // A negative result retries the download; the first success is started, and a failed start is
    // not retried.
    if (setup.download(url, path) < 0) continue;
    return StartDetached(path, kRuntimeInstallArguments, setup.report) != 0 ? L"install fail"
                                                                            : L"install ok";
  }
  return L"down fail";
}

}  // namespace

bool IsRuntimeInstalled(const wchar_t* key_path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_path, 0, KEY_READ | KEY_WOW64_32KEY, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  DWORD type = 0, value = 0, size = sizeof(value);
  LONG status = ::RegQueryValueExW(key, L"Installed", nullptr, &type,
                                   reinterpret_cast<BYTE*>(&value), &size);
  ::RegCloseKey(key);
  // The type is read but not checked, so any 4-byte value equal to 1 counts.
  return status == ERROR_SUCCESS && size == sizeof(value) && value == 1;
}

bool IsNative64BitSystem() {
  SYSTEM_INFO info = {};
  ::GetNativeSystemInfo(&info);
  return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
         info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
}

net::ReportData InstallRuntime(const RuntimeSetup& setup) {
  net::ReportData pairs;
  bool changed = false;
  pairs[kX86.report_key] = EnsureRuntime(setup, kX86, &changed);
  // On a 32-bit system EnsureRuntime is not called for x64, and its entry is "32bits".
  pairs[kX64.report_key] = setup.native_64bit ? EnsureRuntime(setup, kX64, &changed) : L"32bits";
  if (changed && setup.report) setup.report(L"vc_redist", pairs);
  return pairs;
}

int32_t DownloadRuntimeInstaller(const std::wstring& url, const std::wstring& path) {
  net::ProcessDownloadCounters().Reset();
  net::CBSCallbackImpl callback(net::OnDownloadProgress);
  return net::DownloadWithMoniker(url, path, &callback, kRuntimeDownloadSeconds);
}

}  // namespace install

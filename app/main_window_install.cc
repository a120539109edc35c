// The installer window's part in the installation: the package task on the worker thread (the
// package runs, the channel file, the runtime prerequisite) and the result pages.
#include "app/app_strings.h"
#include "app/main_window.h"
#include "base/string_printf.h"
#include "base/thread_registry.h"
#include "install/install_target.h"
#include "install/package_run.h"
#include "install/runtime_setup.h"
#include "report/event_report.h"
#include "report/registry_util.h"
#include "report/system_info.h"
#include "report/thread_ids.h"

namespace {

void Report(const std::wstring& event_id, const net::ReportData& data) {
  ReportEvent(event_id, data);
}

}  // namespace

// On the worker thread. The window's fields it reads (package path, install folder, channel,
// download folder) are not changed while the installation runs; it writes only the exit code.
// The runtime prerequisite runs here too, so the window keeps painting and its progress tick
// keeps moving while the runtime installers download.
void CMainWindow::RunPackage(HANDLE package_lock) {
  install_exit_code_ = 0;
  const int32_t exit_code = install::RunPackage(package_path_, install_dir_, &package_lock);
  install_exit_code_ = exit_code;
  if (exit_code == 0) {
    install::WriteChannelFile(install_dir_, channel_);
    InstallRuntime();
  }
  nbase::ThreadRegistry::PostTask(kThreadUi,
                                  BindWeak([this, exit_code] { OnPackageFinished(exit_code); }));
}

// On the worker thread, after a successful package run.
void CMainWindow::InstallRuntime() {
  install::RuntimeSetup setup;
  setup.url_base = std::wstring(L"http://") + kCdn1Host;
  setup.download_dir = download_dir_;
  setup.native_64bit = install::IsNative64BitSystem();
  setup.download = install::DownloadRuntimeInstaller;
  setup.report = Report;
  install::InstallRuntime(setup);
}

void CMainWindow::OnPackageFinished(int32_t exit_code) {
  if (exit_code != 0) {
    state_ = kStateRunFailed;
    ShowInstallFailed(nbase::StringPrintf(L"Install Faild :%d", exit_code));
    return;
  }
  state_ = kStateInstalled;
  ShowInstalled();
}

void CMainWindow::ShowInstalled() {
  UpdateProgress(1000);
  ShowInstalledPage();
  RegWriteString(kAppInfoKey, kInstallerChannelValue, channel_);
  RegWriteString(kAppInfoKey, kInstallerPathValue, install_dir_);
  ReportEvent(L"InstallResultReport", {{L"result", L"success"}});
  ::SetForegroundWindow(hwnd_);
}

void CMainWindow::ShowInstallFailed(const std::wstring& text) {
  ShowInstallFailedPage();
  run_failed_msg_->SetText(install::InstallFailureMessage(install_exit_code_));
  ReportEvent(L"InstallResultReport", {{L"errorMsg", text}});
  ::SetForegroundWindow(hwnd_);
}

// The installer window's part in the download: the state dispatcher, the download task on the
// worker thread, the progress display and the hand-over to the installation.

#include "app/app_strings.h"
#include "app/main_window.h"
#include "app/msg_box.h"
#include "base/string_printf.h"
#include "base/thread_registry.h"
#include "install/install_target.h"
#include "net/moniker_download.h"
#include "net/package_download.h"
#include "report/event_report.h"
#include "report/thread_ids.h"

namespace {

constexpr int kTickMs = 200;
constexpr DWORD kSlowHintMs = 60000;
constexpr int kDownloadDone = 900;  // in tenths of a percent

// The connection hint: armed when a download starts, shown at most once per arming.
DWORD g_connect_started_tick = 0;
bool g_connect_hint_shown = false;

}  // namespace

InstallState CMainWindow::SetState(InstallState state, const std::wstring& text) {
  state_ = state;
  switch (state) {
    case kStateDownloading: {
      UpdateProgress(10);
      download_ = MakeDownloadJob();
      std::shared_ptr<net::PackageDownload> job = download_;
      nbase::ThreadRegistry::PostTask(kThreadGlobalMisc,
                                      BindWeak([this, job] { DownloadPackage(job); }));
      break;
    }
    case kStateInstalled:
      ShowInstalled();
      break;
    case kStateDownloadFailed:
      if (reinstall_clicks_ > 0) btn_reinstall_->SetFadeVisible(false);
      ShowDownloadFailed(text);
      break;
    case kStateInstalling: {
      // The worker owns the package's handle from here; the window no longer closes it.
      HANDLE lock = package_lock_;
      package_lock_ = INVALID_HANDLE_VALUE;
      nbase::ThreadRegistry::PostTask(kThreadGlobalMisc,
                                      BindWeak([this, lock] { RunPackage(lock); }));
      break;
    }
    case kStateRunFailed:
      ShowInstallFailed(text);
      break;
    default:  // the product-running and exit-prompt states are only stored
      break;
  }
  return state_;
}

void CMainWindow::StartProgressTick() {
  auto tick = BindWeak([this] {
    nbase::ThreadRegistry::PostTask(kThreadUi, BindWeak([this] { UpdateProgress(0); }));
  });
  nbase::ThreadRegistry::PostRepeatedTask(kThreadUi, tick,
                                          nbase::TimeDelta::FromMilliseconds(kTickMs), -1);
}

// The task's settings, made on the UI thread; the worker writes only the attempt counters and
// its own copy of the package path, which the UI thread reads back after the hand-over.
std::shared_ptr<net::PackageDownload> CMainWindow::MakeDownloadJob() const {
  auto job = std::make_shared<net::PackageDownload>();
  job->service_url = package_service_url_ansi_;
  job->fallback_urls[0] =
      std::wstring(L"http://") + kCdn1Host + L"/app3/Kestrova/ZtKestrova_xp.exe";
  job->fallback_urls[1] = std::wstring(L"http://") + kCdn2Host + L"/app/ZtKestrova.exe";
  job->package_path = package_path_;
  const std::wstring download_dir = download_dir_;
  job->next_free_path = [download_dir] { return install::NextFreePackagePath(download_dir); };
  job->report = [](const std::wstring& event, const net::ReportData& data) {
    ReportEvent(event, data);
  };
  return job;
}

// On the worker thread.
void CMainWindow::DownloadPackage(std::shared_ptr<net::PackageDownload> job) {
  int32_t result = net::DownloadPackage(job.get());
  nbase::ThreadRegistry::PostTask(kThreadUi, BindWeak([this, job, result] {
    download_result_ = job->moniker_result.load();
    package_lock_ = job->package_lock;
    OnDownloadFinished(job->package_path, result);
  }));
}

void CMainWindow::UpdateProgress(int value) {
  if (state_ != kStateDownloading && state_ != kStateInstalling) return;
  if (value != 0) {
    if (value == 10) {
      g_connect_started_tick = ::GetTickCount();
      g_connect_hint_shown = false;
    }
    progress_permille_ = value;
  } else if (state_ == kStateDownloading) {
    if (!g_connect_hint_shown && ::GetTickCount() - g_connect_started_tick > kSlowHintMs) {
      download_alert_->SetFadeVisible(true);
      g_connect_hint_shown = true;
    }
    int progress = net::ProcessDownloadCounters().progress;
    if (progress <= 0) {
      // Still connecting: creeps on, but never past where a running download would stand.
      if (progress_permille_ < kDownloadDone) ++progress_permille_;
      progress_install_->SetValue(progress_permille_ / 10);
      progress_install_value_->SetText(nbase::StringPrintf(kConnectingText, progress_permille_ / 10.0));
      return;
    }
    progress_permille_ = progress < kDownloadDone ? progress : kDownloadDone;
  } else {
    if (progress_permille_ < 999) ++progress_permille_;
  }
  progress_install_->SetValue(progress_permille_ / 10);
  const int attempt = download_ != nullptr ? download_->attempt.load() : 0;
  std::wstring text;
  if (progress_permille_ > kDownloadDone) {
    text = nbase::StringPrintf(kInstallingText, progress_permille_ / 10.0);
  } else if (attempt <= 0) {
    text = nbase::StringPrintf(kDownloadingText, progress_permille_ / 10.0);
  } else {
    text = nbase::StringPrintf(kRetryDownloadingText, attempt, progress_permille_ / 10.0);
  }
  progress_install_value_->SetText(text);
}

void CMainWindow::OnDownloadFinished(const std::wstring& path, int32_t result) {
  package_path_ = path;
  if (result != 0) {
    SetState(kStateDownloadFailed,
             nbase::StringPrintf(L"Download =x%x", static_cast<unsigned>(result)));
    return;
  }
  UpdateProgress(kDownloadDone);
  StartInstall();
}

// The package must not run while the product it replaces is running: the user is asked to
// close it, or to let the installer end it.
void CMainWindow::StartInstall() {
  if (install::CountProcesses(install::kProductExecutable, false) == 0) {
    SetState(kStateInstalling, std::wstring());
    return;
  }
  state_ = kStateProductRunning;
  auto answered = BindWeak([this](MsgBoxRet answer) {
    if (answer == kMsgBoxYes) {
      StartInstall();
      return;
    }
    install::CountProcesses(install::kProductExecutable, true);
    ::Sleep(100);
    SetState(kStateInstalling, std::wstring());
  });
  MsgBox::Show(hwnd_, answered, FormatWithProductName(kProductRunningText), false,
               kProductRunningTitle, false, kRetryButton, false, kForceCloseButton, false);
}

void CMainWindow::ShowDownloadFailed(const std::wstring& text) {
  ShowDownloadFailedPage();
  download_failed_msg_->SetText(
      nbase::StringPrintf(kDownloadErrorText, static_cast<int>(download_result_)));
  ReportEvent(L"InstallResultReport", {{L"errorMsg", text}});
  ::SetForegroundWindow(hwnd_);
}

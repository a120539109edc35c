#pragma once

#include <windows.h>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>

#include "net/package_download.h"
#include "ui/box/box.h"
#include "ui/control/button.h"
#include "ui/control/label.h"
#include "ui/control/progress.h"
#include "ui/control/rich_edit.h"
#include "ui/core/event.h"
#include "ui/core/window_impl_base.h"

// Where an installation stands; changed only on the UI thread.
enum InstallState {
  kStateIdle = 0,
  kStateDownloading = 1,
  kStateInstalling = 2,
  kStateInstalled = 3,
  kStateDownloadFailed = 4,
  kStateProductRunning = 5,
  kStateRunFailed = 6,
  kStateExitPrompt = 7,
};

// The installer's only main window: six pages stacked in one container, two headers, a title
// bar with an exit button and a collapsible install-directory bar. Lives until the process ends:
// every close request ends the process.
class CMainWindow : public ui::WindowImplBase {
 public:
  CMainWindow();
  ~CMainWindow() override;

  std::wstring WindowClassName() const override { return L"MainWindow"; }
  void OnWindowInit() override;
  LRESULT OnCloseMessage(UINT message, WPARAM wparam, LPARAM lparam, bool* handled) override;
  std::wstring SkinFolder() override { return L"basic"; }
  std::wstring SkinFile() override { return L"basic.xml"; }

  // Empty when the skin holds every control the window needs; otherwise the name of the first
  // one it lacks (or has with the wrong type). The window is then not wired and must not be used.
  const std::wstring& missing_control() const { return missing_control_; }

  // Opens the customise bar when it is closed and closes it when it is open; the window grows or
  // shrinks by the bar's height.
  void ToggleCustomizeBar();

  // Page switches. Each returns true when the step was taken.
  bool BeginInstall();
  bool Reinstall();
  bool ShowExitPage();
  // The result pages with everything that goes with them (report, registry, foreground);
  // |text| is the result report's "errorMsg".
  void ShowInstalled();
  void ShowDownloadFailed(const std::wstring& text);
  void ShowInstallFailed(const std::wstring& text);
  // Only the page switches of the result pages.
  void ShowInstalledPage();
  void ShowDownloadFailedPage();
  void ShowInstallFailedPage();

  bool OnClicked(ui::EventArgs* args);
  bool OnAgreementChanged(ui::EventArgs* args);
  // Whether the product is installed already: in the folder of an earlier installation, or
  // listed in the system's Uninstall list (either registry view).
  bool IsProductInstalled() const;
  void OpenOfflinePage();
  // Opens a web address with the shell's handler, or with Internet Explorer when that fails.
  static void OpenUrl(const std::wstring& address);

  // The state dispatcher: stores the state and starts what belongs to it.
  InstallState SetState(InstallState state, const std::wstring& text);
  // The progress bar and its text: 0 is the periodic tick, 10 starts a download, any other
  // value is shown as it is (in tenths of a percent).
  void UpdateProgress(int value);
  // Back on the UI thread after the download task: the download-failed page, or the
  // running-product check before the package runs.
  void OnDownloadFinished(const std::wstring& path, int32_t result);
  void StartInstall();
  // Back on the UI thread after the package task (its runs and the runtime prerequisite).
  void OnPackageFinished(int32_t exit_code);

  // The install folder and the text of its field.
  void SetInstallDir(const std::wstring& dir);

  InstallState state() const { return state_; }
  const std::wstring& package_path() const { return package_path_; }
  const std::wstring& install_dir() const { return install_dir_; }

 private:
  bool FindRequiredControls();
  std::shared_ptr<net::PackageDownload> MakeDownloadJob() const;
  // Runs on the worker thread: the whole download, then the hand-over to the UI thread.
  void DownloadPackage(std::shared_ptr<net::PackageDownload> job);
  // Runs on the worker thread: the package runs, the channel file and the runtime, then the
  // hand-over to the UI thread. Owns |package_lock| from here on.
  void RunPackage(HANDLE package_lock);
  void InstallRuntime();
  void StartProgressTick();
  void ShowWelcomePage();
  // The folder dialog; a chosen folder becomes the install folder.
  void ChooseInstallDir();
  void SendQuitReport();
  // The exit button: the exit prompt on a failure page, the end when the product is installed
  // already, the leave-feedback page otherwise.
  void AskBeforeExit();
  void AttachClickHandlers();
  void SetOptionalTexts();
  // The tall header on every page but the leave-feedback page, which has the short one.
  void ShowTallHeader(bool tall);
  void ShowProgressPage();
  // Fades each control of the list in (show) or out.
  static void FadeAll(std::initializer_list<ui::Control*> controls, bool show);

  ui::Button* btn_startinstall_ = nullptr;
  ui::Button* btn_expand_ = nullptr;
  ui::Button* btn_reinstall_ = nullptr;
  ui::VBox* welcompage_ = nullptr;
  ui::VBox* installpage_ = nullptr;
  ui::VBox* installedpage_ = nullptr;
  ui::VBox* installfaildpage_ = nullptr;
  ui::VBox* exit_startpage_ = nullptr;
  ui::VBox* runfaildpage_ = nullptr;
  ui::HBox* download_alert_ = nullptr;
  ui::Box* customizebar_ = nullptr;
  ui::Progress* progress_install_ = nullptr;
  ui::Label* progress_install_value_ = nullptr;
  ui::Label* download_failed_msg_ = nullptr;
  ui::Label* run_failed_msg_ = nullptr;
  ui::RichEdit* edit_installdir_ = nullptr;
  ui::Button* btn_exit_ = nullptr;
  ui::Box* bkimage1_ = nullptr;
  ui::Box* bkimage2_ = nullptr;
  bool customize_expanded_ = false;

  std::wstring package_service_url_;
  std::string package_service_url_ansi_;
  std::wstring download_dir_;
  std::wstring package_path_;
  std::wstring install_dir_;
  std::wstring channel_;
  int progress_permille_ = 0;
  InstallState state_ = kStateIdle;
  bool was_installed_ = false;
  std::atomic<int32_t> download_result_{0};
  std::atomic<int32_t> install_exit_code_{0};
  int reinstall_clicks_ = 0;
  std::atomic<int32_t> download_attempt_{0};
  // The checked package, held open for reading only until its last run has returned.
  HANDLE package_lock_ = INVALID_HANDLE_VALUE;
  std::shared_ptr<net::PackageDownload> download_;  // the running or last download

  std::wstring missing_control_;
};

#include "app/main_window.h"

#include <shlobj.h>

#include "app/app_strings.h"
#include "base/string_util.h"
#include "build_config.h"
#include "install/install_target.h"
#include "install/installed_product.h"
#include "report/event_report.h"
#include "report/registry_util.h"
#include "report/system_info.h"
#include "ui/box/box.h"
#include "ui/control/button.h"
#include "ui/control/check_box.h"
#include "ui/control/label.h"
#include "ui/control/progress.h"
#include "ui/control/rich_edit.h"
#include "ui/core/dpi_manager.h"

namespace {

constexpr int kCustomizeBarHeight = 48;  // logical pixels
constexpr unsigned long kLastReportsWaitMs = 3000;

// The buttons whose clicks the window handles, besides the exit, expand and install buttons.
constexpr const wchar_t* kClickedButtons[] = {
    L"btn_useragreement", L"btn_customize",    L"btn_changeinstallpath",
    L"btn_startapp",      L"btn_reinstall",    L"btn_redownload",
    L"btn_opendownfolder", L"btn_downloadOfflinePackage", L"btn_continueInstall",
    L"btn_quitStart"};

// Finds a control by name and converts it to T; a control of another type counts as absent.
template <typename T>
T* FindAs(const ui::Window& window, const wchar_t* name) {
  return dynamic_cast<T*>(window.FindControl(std::wstring(name)));
}

// Program Files with the product folder; empty when the system cannot name the folder.
std::wstring DefaultInstallDir() {
  std::wstring folder = install::DefaultProgramFilesDir();
  return folder.empty() ? folder : folder + install::kProductFolder;
}

// The package service's request for this machine's bitness and the channel.
std::wstring PackageServiceUrl(const std::wstring& channel) {
  SYSTEM_INFO info = {};
  ::GetNativeSystemInfo(&info);
  bool x64 = info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
             info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
  return std::wstring(L"http://") + kPackageHost +
         L"/caller?c=site&a=downloadPackage&instver=1818" + (x64 ? L"&bits=x64" : L"&bits=x86") +
         L"&channel=" + channel + L"&encver=1";
}

}  // namespace

CMainWindow::CMainWindow() : install_dir_(DefaultInstallDir()) {
  if (!GetChannel(&channel_)) channel_ = L"default";
  if (channel_.find(L"upgrade") != std::wstring::npos) {
    // An upgrade package installs for whatever channel the earlier installer came from.
    std::wstring earlier = RegReadString(kAppInfoKey, kInstallerChannelValue);
    if (!earlier.empty()) channel_ = earlier;
  } else if (!channel_.empty()) {
    RegWriteString(kAppInfoKey, kInstallerChannelValue, channel_);
  }
  // A product installed before fixes the folder: the new version goes over it.
  std::wstring earlier_dir = RegReadString(kAppInfoKey, kInstallerPathValue);
  if (!earlier_dir.empty() && install::HasProductProgram(earlier_dir)) {
    was_installed_ = true;
    install_dir_ = earlier_dir;
  }
  package_service_url_ = PackageServiceUrl(channel_);
  package_service_url_ansi_ = nbase::WideToAnsi(package_service_url_);
  install::ChooseDownloadDir(&download_dir_, &package_path_);
}

CMainWindow::~CMainWindow() = default;

void CMainWindow::OnWindowInit() {
  if (!FindRequiredControls()) {
    OutputDebugStringW((L"CMainWindow: the skin lacks " + missing_control_ + L"\n").c_str());
    return;
  }
  ShowTallHeader(true);
  AttachClickHandlers();
  edit_installdir_->SetText(install_dir_);
  auto* agreement = FindAs<ui::CheckBox>(*this, L"checkbox_agreement");
  auto changed = BindWeak([this](ui::EventArgs* args) { return OnAgreementChanged(args); });
  agreement->AttachEvent(ui::kEventSelect, changed);
  agreement->AttachEvent(ui::kEventUnSelect, changed);
  SetOptionalTexts();
  if (was_installed_) {
    // A previous installation fixes the install directory.
    edit_installdir_->SetEnabled(false);
    FindAs<ui::Button>(*this, L"btn_changeinstallpath")->SetEnabled(false);
  }
}

// Stores the controls the window works with. Stops at the first one the skin lacks: a skin
// without them is a damaged download, and the caller tells the user so.
bool CMainWindow::FindRequiredControls() {
  auto require = [this](auto* found, const wchar_t* name, auto** field) {
    *field = found;
    if (found == nullptr && missing_control_.empty()) missing_control_ = name;
  };
#define KESTROVA_REQUIRE(Type, field, name) require(FindAs<Type>(*this, name), name, &field)
  KESTROVA_REQUIRE(ui::Box, bkimage1_, L"bkimage1");
  KESTROVA_REQUIRE(ui::Box, bkimage2_, L"bkimage2");
  KESTROVA_REQUIRE(ui::VBox, welcompage_, L"welcompage");
  KESTROVA_REQUIRE(ui::VBox, exit_startpage_, L"ExitStartpage");
  KESTROVA_REQUIRE(ui::VBox, installpage_, L"installpage");
  KESTROVA_REQUIRE(ui::VBox, installedpage_, L"installedpage");
  KESTROVA_REQUIRE(ui::VBox, installfaildpage_, L"installfaildpage");
  KESTROVA_REQUIRE(ui::VBox, runfaildpage_, L"runfaildpage");
  KESTROVA_REQUIRE(ui::Box, customizebar_, L"customizebar");
  KESTROVA_REQUIRE(ui::Progress, progress_install_, L"progress_install");
  KESTROVA_REQUIRE(ui::Label, progress_install_value_, L"progress_install_value");
  KESTROVA_REQUIRE(ui::Label, download_failed_msg_, L"download_failed_msg");
  KESTROVA_REQUIRE(ui::Label, run_failed_msg_, L"run_failed_msg");
  KESTROVA_REQUIRE(ui::HBox, download_alert_, L"downloadAlert");
  KESTROVA_REQUIRE(ui::Button, btn_expand_, L"btn_expand");
  KESTROVA_REQUIRE(ui::Button, btn_exit_, L"btn_exit");
  KESTROVA_REQUIRE(ui::Button, btn_startinstall_, L"btn_startinstall");
  KESTROVA_REQUIRE(ui::Button, btn_reinstall_, L"btn_reinstall");
  KESTROVA_REQUIRE(ui::RichEdit, edit_installdir_, L"edit_installdir");
#undef KESTROVA_REQUIRE
  for (const wchar_t* name : kClickedButtons) {
    if (FindAs<ui::Button>(*this, name) == nullptr && missing_control_.empty()) {
      missing_control_ = name;
    }
  }
  if (FindAs<ui::CheckBox>(*this, L"checkbox_agreement") == nullptr && missing_control_.empty()) {
    missing_control_ = L"checkbox_agreement";
  }
  return missing_control_.empty();
}

void CMainWindow::AttachClickHandlers() {
  auto clicked = BindWeak([this](ui::EventArgs* args) { return OnClicked(args); });
  for (const wchar_t* name : kClickedButtons) FindAs<ui::Button>(*this, name)->AttachClick(clicked);
  for (ui::Button* button : {btn_expand_, btn_exit_, btn_startinstall_}) {
    button->AttachClick(clicked);
  }
}

// Labels, logos and the feedback prompt are optional: a skin may leave any of them out.
void CMainWindow::SetOptionalTexts() {
  for (const wchar_t* name : {L"appnameLable_install", L"appnameLable_welcom"}) {
    if (auto* label = FindAs<ui::Label>(*this, name)) label->SetText(kProductName);
  }
  for (const wchar_t* name : {L"applogo", L"applogo1", L"applogo2", L"applogo3", L"applogo4"}) {
    if (ui::Control* logo = FindControl(std::wstring(name))) logo->SetBkImage(L"disk.png");
  }
  if (auto* label = FindAs<ui::Label>(*this, L"askuserStayMsg")) label->SetText(kStayMessage);
}

// Every close request ends the process at once; nothing is left to clean up that the system
// does not release itself.
LRESULT CMainWindow::OnCloseMessage(UINT, WPARAM, LPARAM, bool* handled) {
  *handled = true;
  // The last reports (the user's reason for leaving among them) are usually still on their
  // way: the window goes at once, the process only when they are sent or after a short while.
  ::ShowWindow(hwnd_, SW_HIDE);
  WaitForPendingReports(kLastReportsWaitMs);
  ::TerminateProcess(::GetCurrentProcess(), 0);
  return 0;
}

void CMainWindow::ToggleCustomizeBar() {
  ui::DpiManager* dpi = ui::DpiManager::GetInstance();
  int scale = dpi->IsAdaptDpi() ? static_cast<int>(dpi->GetScale()) : 100;
  int bar_height = kCustomizeBarHeight * scale / 100;
  int change = 0;
  if (customize_expanded_) {
    customizebar_->SetFadeVisible(false);
    btn_expand_->SetBkImage(L"icon_down.png");
    change = -bar_height;
  } else {
    customizebar_->SetFadeVisible(true);
    btn_expand_->SetBkImage(L"icon_up.png");
    change = bar_height;
  }
  customize_expanded_ = !customize_expanded_;
  RECT client;
  if (::GetClientRect(hwnd_, &client)) {
    ::SetWindowPos(hwnd_, nullptr, 0, 0, client.right - client.left,
                   client.bottom - client.top + change,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void CMainWindow::FadeAll(std::initializer_list<ui::Control*> controls, bool show) {
  for (ui::Control* control : controls) control->SetFadeVisible(show);
}

bool CMainWindow::BeginInstall() {
  if (install_dir_.empty()) {
    // The folder is chosen on the welcome page: from the leave-feedback page, go back there
    // first, or the bar would open on a hidden page and the user could never choose one.
    if (state_ == kStateExitPrompt) ShowWelcomePage();
    if (!customize_expanded_) ToggleCustomizeBar();
    ::MessageBoxW(hwnd_, kChooseFolderFirst, kProductName, MB_OK);
    return false;
  }
  ShowTallHeader(true);
  if (customize_expanded_) ToggleCustomizeBar();
  FadeAll({welcompage_, btn_exit_}, false);
  ShowProgressPage();
  StartProgressTick();
  ReportEvent(L"OnClick", {{L"ClickSrc", L"Install"}, {L"means", L"安装按钮"}});
  ReportEvent(L"path", {{L"down", ReportSafeText(download_dir_)},
                        {L"install", ReportSafeText(install_dir_)}});
  return true;
}

bool CMainWindow::Reinstall() {
  ShowTallHeader(true);
  FadeAll({installfaildpage_, runfaildpage_, btn_exit_}, false);
  ShowProgressPage();
  ReportEvent(L"OnClick", {{L"ClickSrc", L"ReInstall"}, {L"means", L"重新安装"}});
  return true;
}

void CMainWindow::ShowWelcomePage() {
  ShowTallHeader(true);
  exit_startpage_->SetFadeVisible(false);
  FadeAll({welcompage_, btn_exit_}, true);
  state_ = kStateIdle;
}

void CMainWindow::ShowTallHeader(bool tall) {
  bkimage1_->SetFadeVisible(!tall);
  bkimage2_->SetFadeVisible(tall);
}

// The progress page, shown when an installation starts or starts again; the download starts
// with it.
void CMainWindow::ShowProgressPage() {
  installpage_->SetFadeVisible(true);
  exit_startpage_->SetFadeVisible(false);
  SetState(kStateDownloading, std::wstring());
}

bool CMainWindow::ShowExitPage() {
  ShowTallHeader(false);
  FadeAll({installfaildpage_, runfaildpage_, welcompage_, installpage_, installedpage_}, false);
  exit_startpage_->SetFadeVisible(true);
  btn_exit_->SetFadeVisible(false);
  state_ = kStateExitPrompt;
  return true;
}

void CMainWindow::ShowInstalledPage() {
  installpage_->SetFadeVisible(false);
  installedpage_->SetFadeVisible(true);
  btn_exit_->SetFadeVisible(false);
}

void CMainWindow::ShowDownloadFailedPage() {
  installpage_->SetFadeVisible(false);
  installfaildpage_->SetFadeVisible(true);
  runfaildpage_->SetFadeVisible(false);
  btn_exit_->SetFadeVisible(true);
}

void CMainWindow::ShowInstallFailedPage() {
  FadeAll({installpage_, installfaildpage_}, false);
  runfaildpage_->SetFadeVisible(true);
  btn_exit_->SetFadeVisible(true);
}

#include "app/main_window.h"

#include <shlobj.h>

#include "app/app_strings.h"
#include "base/string_util.h"
#include "build_config.h"
#include "install/install_target.h"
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
  return folder.empty() ? folder : folder + kProductFolder;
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
    if (!customize_expanded_) ToggleCustomizeBar();
    ::MessageBoxW(hwnd_, kChooseFolderFirst, kProductName, MB_OK);
    return false;
  }
  ShowTallHeader(true);
  if (customize_expanded_) ToggleCustomizeBar();
  FadeAll({welcompage_, btn_exit_}, false);
  ShowProgressPage();
  StartProgressTick();
  return true;
}

bool CMainWindow::Reinstall() {
  ShowTallHeader(true);
  FadeAll({installfaildpage_, runfaildpage_, btn_exit_}, false);
  ShowProgressPage();
  return true;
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

bool CMainWindow::OnClicked(ui::EventArgs* args) {
  const std::wstring name = args->sender != nullptr ? args->sender->GetName() : std::wstring();
  if (name == L"btn_customize" || name == L"btn_expand") {
    ToggleCustomizeBar();
  } else if (name == L"btn_startinstall") {
    if (::MessageBoxW(hwnd_, kDiskWarningText, kProductName, MB_OKCANCEL) == IDOK) BeginInstall();
  } else if (name == L"btn_continueInstall") {
    BeginInstall();
  } else if (name == L"btn_reinstall") {
    Reinstall();
    ++reinstall_clicks_;
  } else if (name == L"btn_exit" || name == L"btn_quitStart" || name == L"btn_startapp") {
    Close(1);
  }
  return true;
}

// The install button is enabled exactly while the agreement is accepted.
bool CMainWindow::OnAgreementChanged(ui::EventArgs* args) {
  if (auto* box = dynamic_cast<ui::CheckBox*>(args->sender)) {
    btn_startinstall_->SetEnabled(box->IsSelected());
  }
  return true;
}

// The installer window's answers to the user: the buttons, the folder dialog, the exit prompt
// and the quit report, the shell pages, and the check for an earlier installation.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include "app/app_strings.h"
#include "app/main_window.h"
#include "app/msg_box.h"
#include "install/install_target.h"
#include "install/installed_product.h"
#include "install/process_start.h"
#include "report/event_report.h"
#include "report/registry_util.h"
#include "report/system_info.h"
#include "ui/control/check_box.h"
#include "ui/control/rich_edit.h"

namespace {

// Selects the initial folder once the dialog is ready.
int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM, LPARAM initial) {
  // The dialog sends BFFM_INITIALIZED once it is built; TRUE marks the LPARAM as a path string,
  // here the pointer ChooseInstallDir stored in lParam.
  if (message == BFFM_INITIALIZED) ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, initial);
  return 0;
}

// Wraps ReportEvent in a plain function so it can be handed to StartDetached as its reporting
// callback.
void Report(const std::wstring& event_id, const net::ReportData& data) {
  ReportEvent(event_id, data);
}

}  // namespace

// Dispatches by the sender's control name; a missing sender gives an empty name, and it or any
// unlisted name does nothing. Every click returns true.
bool CMainWindow::OnClicked(ui::EventArgs* args) {
  const std::wstring name = args->sender != nullptr ? args->sender->GetName() : std::wstring();
  if (name == L"btn_useragreement") {
    OpenUrl(kAgreementPageUrl);
  } else if (name == L"btn_customize" || name == L"btn_expand") {
    ToggleCustomizeBar();
  } else if (name == L"btn_continueInstall") {
    BeginInstall();
  } else if (name == L"btn_startinstall") {
    // The start button first warns against installing onto the disk that needs recovering; only OK
    // goes on to BeginInstall.
    if (::MessageBoxW(hwnd_, kDiskWarningText, kProductName, MB_OKCANCEL) == IDOK) BeginInstall();
  } else if (name == L"btn_changeinstallpath") {
    ChooseInstallDir();
  } else if (name == L"btn_startapp") {
    // Starts the product program in the install folder with "--install", then closes the window.
    install::StartDetached(install_dir_ + L"\\" + install::kProductExecutable, L"--install",
                           Report);
    Close(1);
  } else if (name == L"btn_quitStart") {
    // The report is queued while the feedback page's controls can still be read, before the window
    // closes.
    SendQuitReport();
    Close(1);
  } else if (name == L"btn_reinstall") {
    // Reinstall always returns true, so every click is counted.
    Reinstall();
    ++reinstall_clicks_;
  } else if (name == L"btn_exit") {
    AskBeforeExit();
  } else if (name == L"btn_redownload" || name == L"btn_downloadOfflinePackage") {
    OpenOfflinePage();
  } else if (name == L"btn_opendownfolder") {
    ReportEvent(L"OnClick", {{L"ClickSrc", L"openfolder"}, {L"means", L"打开下载文件"}});
    // Explorer's "/select," argument opens the download folder with the package highlighted;
    // nothing opens when the package file is absent.
    if (::GetFileAttributesW(package_path_.c_str()) != INVALID_FILE_ATTRIBUTES) {
      ::ShellExecuteW(nullptr, L"open", L"explorer.exe", (L"/select," + package_path_).c_str(),
                      nullptr, SW_SHOW);
    }
  }
  return true;
}

// The install button is enabled exactly while the agreement is accepted.
bool CMainWindow::OnAgreementChanged(ui::EventArgs* args) {
  // A sender that is not a check box leaves the button as it is.
  if (auto* box = dynamic_cast<ui::CheckBox*>(args->sender)) {
    btn_startinstall_->SetEnabled(box->IsSelected());
  }
  return true;
}

void CMainWindow::ChooseInstallDir() {
  // The dialog's new style hosts shell views that need OLE on this thread.
  static const bool ole_ready = SUCCEEDED(::OleInitialize(nullptr));
  (void)ole_ready;
  // The dialog starts on Program Files, not on the current install folder.
  const std::wstring initial = install::DefaultProgramFilesDir();
  BROWSEINFOW info = {};
  info.hwndOwner = hwnd_;
  info.lpszTitle = kChooseFolderTitle;
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE | BIF_UAHINT;
  info.lpfn = BrowseCallback;
  // The pointer stays valid because |initial| outlives the dialog: SHBrowseForFolderW returns only
  // after it closes.
  info.lParam = reinterpret_cast<LPARAM>(initial.c_str());
  PIDLIST_ABSOLUTE item = ::SHBrowseForFolderW(&info);
  if (item == nullptr) return;  // cancelled
  wchar_t path[MAX_PATH] = {};
  // A chosen virtual folder without a file-system path yields false; the item is freed in either
  // case.
  const bool has_path = ::SHGetPathFromIDListW(item, path) != FALSE;
  ::CoTaskMemFree(item);
  if (!has_path) return;
  // The chosen folder passes through InstallDirInFolder before it becomes the install folder; only
  // then is the change reported.
  SetInstallDir(install::InstallDirInFolder(path));
  ReportEvent(L"OnClick", {{L"ClickSrc", L"changepath"}, {L"means", L"更改路径"}});
}

// Keeps the member and the visible field in step; edit_installdir_ must already have been found by
// FindRequiredControls.
void CMainWindow::SetInstallDir(const std::wstring& dir) {
  install_dir_ = dir;
  edit_installdir_->SetText(install_dir_);
}

// The user's words and ticked reasons, made safe for the event: the window closes right after.
void CMainWindow::SendQuitReport() {
  std::wstring text;
  // The feedback box is optional; without it only the ticked reasons are sent.
  if (auto* feedback = dynamic_cast<ui::RichEdit*>(FindControl(L"edit_feedback"))) {
    text = feedback->GetText();
  }
  // The trailing space separates the typed words from the reasons. Only the typed part passes
  // through ReportSafeText; the fixed reason texts are appended afterwards with no separator.
  text = ReportSafeText(text + L" ");
  for (int i = 0; i < 5; ++i) {
    // Builds the names checkbox_1 to checkbox_5; for example, i = 2 gives checkbox_3, which adds
    // kQuitReasons[2].
    std::wstring name = L"checkbox_" + std::wstring(1, static_cast<wchar_t>(L'1' + i));
    auto* box = dynamic_cast<ui::CheckBox*>(FindControl(name));
    if (box != nullptr && box->IsSelected()) text += kQuitReasons[i];
  }
  // Typing "slow" and ticking box 1 gives "user " + ReportSafeText("slow ") + kQuitReasons[0].
  ReportEvent(L"OnClick",
              {{L"ClickSrc", L"exit"}, {L"means", L"直接退出"}, {L"reason", L"user " + text}});
}

void CMainWindow::AskBeforeExit() {
  // On either failure page the prompt offers leaving or the offline page. The answer arrives
  // later, in the callback bound through BindWeak.
  if (state_ == kStateRunFailed || state_ == kStateDownloadFailed) {
    auto answered = BindWeak([this](MsgBoxRet answer) {
      if (answer == kMsgBoxYes) {
        Close(1);
      } else {
        OpenOfflinePage();
      }
    });
    MsgBox::Show(hwnd_, answered, FormatWithProductName(kExitPromptText), false, kExitPromptTitle,
                 false, kExitPromptYes, false, kExitPromptNo, false);
    return;
  }
  // When the product is already present, the exit is reported and the window closes without a
  // prompt; otherwise the leave-feedback page is shown.
  if (IsProductInstalled()) {
    ReportEvent(L"OnClick",
                {{L"ClickSrc", L"exit"}, {L"means", L"直接退出"}, {L"Install", L"已安装"}});
    Close(1);
    return;
  }
  ShowExitPage();
}

bool CMainWindow::IsProductInstalled() const {
  // The same test the constructor makes: an earlier folder, recorded in the registry, that still
  // holds the product program.
  const std::wstring earlier_dir = RegReadString(kAppInfoKey, kInstallerPathValue);
  if (!earlier_dir.empty() && install::HasProductProgram(earlier_dir)) return true;
  // 0 reads the view native to this process and KEY_WOW64_64KEY the 64-bit view, so an entry in
  // either one is found.
  return install::FindInUninstallList(0) || install::FindInUninstallList(KEY_WOW64_64KEY);
}

void CMainWindow::OpenOfflinePage() {
  ReportEvent(L"OnClick", {{L"ClickSrc", L"offline"}, {L"means", L"离线下载"}});
  OpenUrl(kOfflinePageUrl);
}

// Trims spaces and characters below 30 from both ends, so " abc\r\n" becomes "abc"; an all-blank
// address becomes empty.
void CMainWindow::OpenUrl(const std::wstring& address) {
  size_t begin = 0, end = address.size();
  while (begin < end && (address[begin] == L' ' || address[begin] < 30)) ++begin;
  while (end > begin && (address[end - 1] == L' ' || address[end - 1] < 30)) --end;
  const std::wstring url = address.substr(begin, end - begin);
  HINSTANCE result = ::ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOW);
  // ShellExecuteW signals success with a value above 32; on failure the trimmed address is given
  // to Internet Explorer as its argument.
  if (reinterpret_cast<INT_PTR>(result) <= 32) {
    ::ShellExecuteW(nullptr, L"open", L"IEXPLORE.EXE", url.c_str(), nullptr, SW_SHOW);
  }
}

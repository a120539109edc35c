#include "app/main_thread.h"

#include <windows.h>

#include <string>

#include "app/app_strings.h"
#include "app/main_window.h"
#include "base/thread_registry.h"
#include "report/event_report.h"
#include "report/thread_ids.h"
#include "ui/core/dpi_manager.h"
#include "ui/core/global_manager.h"
#include "ui/core/skin_resource.h"

MainThread::MainThread() : nbase::FrameworkThread("MainThread") {}

MainThread::~MainThread() {
  http_thread_.reset();
  misc_thread_.reset();
}

void MainThread::Init() {
  if (!AcquireSingleInstance()) return;
  nbase::ThreadRegistry::RegisterThread(kThreadUi);
  StartWorkers();
  InitReportCommon();
  if (!StartUiFramework()) return;
  ReportAppStart(static_cast<int>(system_dpi_), static_cast<int>(CurrentScalePercent()));
  ShowMainWindow();
}

// Makes the installer window, brings it to the front and leaves it there without keeping it on
// top. A skin that cannot be built, or lacks a control the window needs, is a damaged download:
// the user is told so and the program ends.
void MainThread::ShowMainWindow() {
  auto* window = new CMainWindow();  // lives until the process ends
  constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
  HWND hwnd = window->Create(nullptr, L"MainWindow", kStyle, 0);
  if (hwnd == nullptr || !window->missing_control().empty()) {
    if (hwnd != nullptr) ::DestroyWindow(hwnd);  // deletes the window object
    std::wstring text = FormatWithProductName(kBrokenSkinText);
    std::wstring caption = FormatWithProductName(kInstancePromptCaption);
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
    PostQuitMessage(0);
    return;
  }
  window->SetTitle(FormatWithProductName(kWindowTitle));
  window->CenterOnOwner();
  window->ShowWindow(true, true);
  ::SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void MainThread::Cleanup() {
  ui::GlobalManager::Shutdown();
  nbase::ThreadRegistry::UnregisterThread();
}

// Opens the skin archive the program carries and starts the UI framework on the skin folder
// that fits the screen's DPI. Without a readable archive there is nothing to show, so the user
// is told that the download is damaged and the program ends.
bool MainThread::StartUiFramework() {
  system_dpi_ = ui::DpiManager::GetSystemDpi();
  std::wstring theme = ui::SkinFolderForDpi(system_dpi_);
  if (!ui::OpenSkinArchiveFromResource(GetModuleHandleW(nullptr))) {
    OutputDebugStringA("MainThread: the skin archive resource is missing or unreadable\n");
    std::wstring text = FormatWithProductName(kBrokenSkinText);
    std::wstring caption = FormatWithProductName(kInstancePromptCaption);
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
    PostQuitMessage(0);
    return false;
  }
  ui::GlobalManager::Startup(kResourceRoot, nullptr, theme, kLanguageFolder);
  return true;
}

bool MainThread::AcquireSingleInstance() {
  for (;;) {
    // The handle stays open for the life of the process: holding it is the guard.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, kInstanceMutexName);
    if (mutex != nullptr && GetLastError() != ERROR_ALREADY_EXISTS) return true;
    if (mutex != nullptr) CloseHandle(mutex);
    std::wstring text = FormatWithProductName(kInstancePromptText);
    std::wstring caption = FormatWithProductName(kInstancePromptCaption);
    if (MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_RETRYCANCEL) != IDRETRY) {
      PostQuitMessage(0);
      return false;
    }
  }
}

// The scale the skins are drawn at; 100 while the framework does not adapt to the DPI.
UINT MainThread::CurrentScalePercent() {
  ui::DpiManager* dpi = ui::DpiManager::GetInstance();
  return dpi->IsAdaptDpi() ? dpi->GetScale() : 100;
}

// Each worker registers itself in its own Init, before Start() returns, so both identifiers
// are reachable before anything can post to them.
void MainThread::StartWorkers() {
  misc_thread_ = std::make_unique<MiscThread>(kThreadGlobalMisc, "Global Misc Thread");
  if (!misc_thread_->Start()) OutputDebugStringA("MainThread: could not start Global Misc Thread\n");
  http_thread_ = std::make_unique<MiscThread>(kThreadHttp, "http Thread");
  if (!http_thread_->Start()) OutputDebugStringA("MainThread: could not start http Thread\n");
}

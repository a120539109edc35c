#include "app/main_thread.h"

#include <windows.h>

#include <string>

#include "app/app_strings.h"
#include "base/thread_registry.h"
#include "report/thread_ids.h"

MainThread::MainThread() : nbase::FrameworkThread("MainThread") {}

MainThread::~MainThread() {
  http_thread_.reset();
  misc_thread_.reset();
}

void MainThread::Init() {
  if (!AcquireSingleInstance()) return;
  nbase::ThreadRegistry::RegisterThread(kThreadUi);
  StartWorkers();
}

void MainThread::Cleanup() {
  nbase::ThreadRegistry::UnregisterThread();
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

// Each worker registers itself in its own Init, before Start() returns, so both identifiers
// are reachable before anything can post to them.
void MainThread::StartWorkers() {
  misc_thread_ = std::make_unique<MiscThread>(kThreadGlobalMisc, "Global Misc Thread");
  if (!misc_thread_->Start()) OutputDebugStringA("MainThread: could not start Global Misc Thread\n");
  http_thread_ = std::make_unique<MiscThread>(kThreadHttp, "http Thread");
  if (!http_thread_->Start()) OutputDebugStringA("MainThread: could not start http Thread\n");
}

#pragma once

#include <windows.h>

#include <memory>

#include "app/misc_thread.h"
#include "base/framework_thread.h"

// The application object: runs the UI loop on the process's first thread, guards against a second
// running copy, and owns the two worker threads.
class MainThread : public nbase::FrameworkThread {
 public:
  MainThread();
  // Destroys the http worker first, then the misc worker; each stops and joins its thread.
  ~MainThread() override;

 protected:
  void Init() override;
  void Cleanup() override;

 private:
  // Takes the single-instance mutex, asking the user to close the other copy while it is held.
  // Returns false when the user gave up; a quit message is then already posted.
  bool AcquireSingleInstance();
  void StartWorkers();
  bool StartUiFramework();
  void ShowMainWindow();
  static UINT CurrentScalePercent();

  std::unique_ptr<MiscThread> misc_thread_;
  std::unique_ptr<MiscThread> http_thread_;
  UINT system_dpi_ = 96;  // picks the skin folder; reported with "AppStart"
};

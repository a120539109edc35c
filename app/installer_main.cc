#include "app/installer_main.h"

#include "app/command_line.h"
#include "app/main_thread.h"
#include "base/system_library.h"

namespace {
constexpr int kUiLoopType = 1;
}  // namespace

int RunInstaller(const wchar_t* command_line) {
  // The program runs elevated from a folder anyone can write to, often the downloads folder: no
  // library loaded later by name may come from there, so narrow the search before anything loads.
  nbase::RestrictLibrarySearchToSystem();
  CommandLine::Get().Parse(command_line ? command_line : L"");
  {
    MainThread main_thread;
    main_thread.RunOnCurrentThread(kUiLoopType);  // returns when the UI loop has ended
  }
  return 0;
}

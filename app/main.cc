#include <windows.h>

#include "app/command_line.h"
#include "app/main_thread.h"

namespace {
constexpr int kUiLoopType = 1;
}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR command_line, int) {
  CommandLine::Get().Parse(command_line ? command_line : L"");
  {
    MainThread main_thread;
    main_thread.RunOnCurrentThread(kUiLoopType);  // returns when the UI loop has ended
  }
  return 0;
}

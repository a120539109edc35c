#include <windows.h>

#include "app/command_line.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR command_line, int) {
  CommandLine::Get().Parse(command_line ? command_line : L"");
  return 0;
}

/*
 * Windows GUI entry point: passes the command line on to RunInstaller.
 */
#include <windows.h>

#include "app/installer_main.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR command_line, int) {
  return RunInstaller(command_line);
}

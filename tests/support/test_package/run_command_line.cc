// Test tool: runs the command line held in the environment variable KESTROVA_COMMAND_LINE exactly
// as it stands, the way the installer starts the package: CreateProcessW without an application
// name, hidden, waiting for the end. A launcher such as wine quotes every argument that holds a
// space, so a command line with an unquoted path after "/D=" cannot be passed as arguments.
// Prints "exit code N" (N unsigned 32-bit; the process exit status carries only 8 bits) and
// exits 0, or prints the start error and exits 1.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain() {
  wchar_t buffer[32768] = {};
  if (GetEnvironmentVariableW(L"KESTROVA_COMMAND_LINE", buffer, 32768) == 0) {
    fwprintf(stderr, L"KESTROVA_COMMAND_LINE is not set\n");
    return 1;
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, buffer, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    wprintf(L"start error %lu\n", GetLastError());
    return 1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  wprintf(L"exit code %lu\n", exit_code);
  fflush(stdout);
  return 0;
}

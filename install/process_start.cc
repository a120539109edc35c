#include "install/process_start.h"

#include <windows.h>

#include "base/string_printf.h"
#include "base/string_util.h"
#include "report/event_report.h"

namespace install {

int32_t RunProcess(const std::wstring& application, const std::wstring& command_line) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into the command line, so it gets a copy of its own.
  std::wstring writable = command_line;
  if (!::CreateProcessW(application.empty() ? nullptr : application.c_str(), &writable[0],
                        nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return static_cast<int32_t>(::GetLastError());
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 0;
  int32_t result = ::GetExitCodeProcess(process.hProcess, &exit_code)
                       ? static_cast<int32_t>(exit_code)
                       : -10002;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return result;
}

// The command line is built to its full length: a fixed buffer would cut a long one, and the
// cut text would start a different command.
int StartDetached(const std::wstring& path, const std::wstring& arguments,
                  const net::ReportFunction& report) {
  std::wstring command_line = L"\"" + path + L"\" " + arguments;
  std::wstring writable = command_line;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (::CreateProcessW(nullptr, &writable[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process)) {
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return 0;
  }
  const DWORD error = ::GetLastError();
  if (report) {
    report(L"runExe", {{L"errcode", nbase::StringPrintf(L"%d", static_cast<int>(error))},
                       {L"cmd", ReportSafeText(command_line)}});
  }
  std::string line = nbase::StringPrintf("CreateProcess failed (%d).\n", static_cast<int>(error));
  DWORD written = 0;
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE) {
    ::WriteFile(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }
  return -1;
}

}  // namespace install

#pragma once

#include <stdint.h>

#include <string>

#include "net/package_download.h"

// Starting other programs: the package, which the installer waits for, and detached programs
// (the runtime installers, the installed product), which it does not.
namespace install {

// Starts |application| with |command_line|, hidden, and waits for it without a time limit.
// Returns its exit code (-10002 when that cannot be read), or the system's error code when it
// cannot be started. An empty |application| leaves the choice of program to the command line.
int32_t RunProcess(const std::wstring& application, const std::wstring& command_line);

// Starts |path| with the command line "\"path\" arguments" and does not wait for it. Returns 0
// when the process was created; otherwise reports "runExe" with the error code and the command
// line, writes the error to standard output and returns -1.
int StartDetached(const std::wstring& path, const std::wstring& arguments,
                  const net::ReportFunction& report);

}  // namespace install

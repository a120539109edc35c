#pragma once

// Runs the installer on the calling thread (the process's first): parses the command line, then
// runs the UI loop until it ends. Returns the process exit code.
int RunInstaller(const wchar_t* command_line);

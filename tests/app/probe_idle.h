#pragma once

#include <string>

namespace probe {

// Counts what the program does while it sits idle on its first page, for the idle benchmark.
// Once the window is first fully shown and |settle_ms| have passed, it counts for |seconds|:
// frames pushed to the screen, messages dispatched (timer messages apart), returns from the UI
// loop's and the worker loops' waits, multimedia-timer callbacks, and the process's CPU time.
// Then it writes one "name=value" line per figure to |log_path| and ends the program with exit
// code 0. Works by redirecting the program's own imports. False when one is not found.
bool StartIdleCount(const std::wstring& log_path, int seconds, int settle_ms);

}  // namespace probe

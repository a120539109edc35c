#pragma once

#include <string>

namespace probe {

// Logs the moments of the program's start into |log_path| for the first-window benchmark:
// "main" now, "painted" at the first frame pushed to the screen with any opacity, "shown" at the
// first fully opaque one; then ends the program with exit code 0. Works by redirecting the
// program's own import of UpdateLayeredWindow. Returns false when the import is not found.
bool StartTiming(const std::wstring& log_path);

}  // namespace probe

#pragma once

#include <windows.h>

namespace nbase {

// Loads |name|, a bare file name such as L"msftedit.dll", from the system folder by its full path,
// so a file of that name beside the program or in the current directory is never picked up.
// Returns null (with the last error set) when the file is missing or |name| is not a bare name.
HMODULE LoadSystemLibrary(const wchar_t* name);

// Narrows the default library search of the process to the system folder where the system supports
// it, and drops the current directory from the search where that is supported. Call it first thing
// in the entry point, before anything can load a library by name. Returns true when the default
// search was narrowed to the system folder.
bool RestrictLibrarySearchToSystem();

}  // namespace nbase

#pragma once

namespace probe {

// Points the program's own import of |function| from |dll| (e.g. L"user32.dll" and
// "user32.dll") at |replacement| and returns the original, or nullptr when the program does not
// import it. Calls made inside system libraries are not affected.
void* Redirect(const wchar_t* dll_name, const char* dll, const char* function, void* replacement);

}  // namespace probe

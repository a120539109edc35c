#pragma once

#include <stdarg.h>

#include <string>

namespace nbase {

// printf-style formatting through the system C library (msvcrt). Its conversions are the
// ones the program needs (%d, %u, %x, %I64d, %s, %ls, %f with a precision); C99 additions such as
// %lld or %zu are not available. Texts of any length are formatted in full.
std::wstring StringPrintf(const wchar_t* format, ...);
std::string StringPrintf(const char* format, ...);
std::wstring StringPrintfV(const wchar_t* format, va_list args);
std::string StringPrintfV(const char* format, va_list args);

}  // namespace nbase

#include "base/string_printf.h"

#include <stddef.h>

#include <vector>

// The system library's own formatters, bound by their exported names. libstdc++'s headers turn on
// mingw's portable stdio for every C++ file, which maps the printf family to a private copy with
// its own floating-point conversion (about 37 KiB of the download); msvcrt's is enough here.
extern "C" int __cdecl CrtVsnwprintf(wchar_t* buffer, size_t count, const wchar_t* format,
                                     va_list args) __asm__("__vsnwprintf");
extern "C" int __cdecl CrtVsnprintf(char* buffer, size_t count, const char* format,
                                    va_list args) __asm__("__vsnprintf");

namespace nbase {
namespace {

// msvcrt answers -1 when the text does not fit (and then may leave it unterminated), so the
// buffer grows until it does; a format error also gives -1, hence the upper bound.
template <typename Char, typename Formatter>
std::basic_string<Char> FormatWith(Formatter format_function, const Char* format, va_list args) {
  constexpr size_t kMaxLength = 1 << 20;
  std::vector<Char> buffer(256);
  while (true) {
    va_list copy;
    va_copy(copy, args);
    int length = format_function(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    if (length >= 0 && static_cast<size_t>(length) < buffer.size()) {
      return std::basic_string<Char>(buffer.data(), static_cast<size_t>(length));
    }
    if (buffer.size() >= kMaxLength) return std::basic_string<Char>();
    buffer.resize(buffer.size() * 4);
  }
}

}  // namespace

std::wstring StringPrintfV(const wchar_t* format, va_list args) {
  return FormatWith(CrtVsnwprintf, format, args);
}

std::string StringPrintfV(const char* format, va_list args) {
  return FormatWith(CrtVsnprintf, format, args);
}

std::wstring StringPrintf(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring text = StringPrintfV(format, args);
  va_end(args);
  return text;
}

std::string StringPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = StringPrintfV(format, args);
  va_end(args);
  return text;
}

}  // namespace nbase

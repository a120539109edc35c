#pragma once

#include <string>

namespace nbase {

// UTF-8 <-> UTF-16 through MultiByteToWideChar/WideCharToMultiByte. Invalid UTF-8 input
// yields U+FFFD for each bad sequence (the system's own replacement rule).
std::wstring Utf8ToWide(const std::string& utf8);
std::string WideToUtf8(const std::wstring& wide);

// The same conversions through the ANSI code page (CP_ACP).
std::wstring AnsiToWide(const std::string& ansi);
std::string WideToAnsi(const std::wstring& wide);

}  // namespace nbase

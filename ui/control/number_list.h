#pragma once

#include <windows.h>

#include <string>

namespace ui {

// Readers of attribute values.

// Reads count decimal integers from text into values: whitespace before a number is allowed,
// after each number exactly one character (the separator) is skipped, a bad number reads 0 and
// missing numbers read 0. Used for every "l,t,r,b" and "x,y" attribute value.
void ReadNumberList(const std::wstring& text, int* values, int count);

RECT ReadRect(const std::wstring& text);
SIZE ReadSize(const std::wstring& text);
POINT ReadPoint(const std::wstring& text);
// One decimal integer; a bad number reads 0.
int ReadInt(const std::wstring& text);

// A boolean attribute is true only for the exact text "true".
inline bool ReadBool(const std::wstring& text) { return text == L"true"; }
// A colour name with the whitespace before it removed.
std::wstring SkipLeadingSpace(const std::wstring& text);

}  // namespace ui

/*
 * Parses lists of decimal integers from attribute strings into fixed-size arrays and the
 * platform's RECT, SIZE and POINT, and strips leading whitespace from a string.
 */
#include "ui/control/number_list.h"

#include <cwchar>
#include <cwctype>

namespace ui {

// Missing numbers read as 0 because wcstol stops without moving: "1,,2,3" gives 1,0,2,3, and "5"
// read as a RECT gives 5,0,0,0.
void ReadNumberList(const std::wstring& text, int* values, int count) {
  const wchar_t* cursor = text.c_str();
  for (int i = 0; i < count; ++i) {
    wchar_t* end = nullptr;
    values[i] = static_cast<int>(std::wcstol(cursor, &end, 10));
    cursor = end;
    // Exactly one separator, whatever it is; never past the terminating null.
    if (*cursor != L'\0') ++cursor;
  }
}

RECT ReadRect(const std::wstring& text) {
  int values[4];
  ReadNumberList(text, values, 4);
  return RECT{values[0], values[1], values[2], values[3]};
}

SIZE ReadSize(const std::wstring& text) {
  int values[2];
  ReadNumberList(text, values, 2);
  return SIZE{values[0], values[1]};
}

POINT ReadPoint(const std::wstring& text) {
  int values[2];
  ReadNumberList(text, values, 2);
  return POINT{values[0], values[1]};
}

int ReadInt(const std::wstring& text) {
  int value = 0;
  ReadNumberList(text, &value, 1);
  return value;
}

// Returns a copy, and a string of only spaces yields an empty one.
std::wstring SkipLeadingSpace(const std::wstring& text) {
  size_t begin = 0;
  while (begin < text.size() && std::iswspace(text[begin])) ++begin;
  return text.substr(begin);
}

}  // namespace ui

/*
 * Puts the product name in place of a text's first "%s".
 */
#include "app/app_strings.h"

std::wstring FormatWithProductName(const wchar_t* format) {
  std::wstring text = format;
  size_t at = text.find(L"%s");
  if (at != std::wstring::npos) text.replace(at, 2, kProductName);
  return text;
}

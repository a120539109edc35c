/*
 * Scans name="value" pairs left to right, handing each to apply once its closing quote is found.
 */
#include "ui/core/attribute_string.h"

namespace ui {

void ParseAttributeString(const std::wstring& text, const AttributeSink& apply) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t equals = text.find(L'=', pos);
    if (equals == std::wstring::npos || equals + 1 >= text.size() || text[equals + 1] != L'"') {
      return;
    }
    size_t close = text.find(L'"', equals + 2);
    if (close == std::wstring::npos) return;
    apply(text.substr(pos, equals - pos), text.substr(equals + 2, close - equals - 2));
    // A value holds no quote; 'a="1" ' stops here, since close + 2 equals the length.
    if (close + 2 >= text.size() || text[close + 1] != L' ') return;
    pos = close + 2;
  }
}

}  // namespace ui

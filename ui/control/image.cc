#include "ui/control/image.h"

#include <cwctype>

#include "ui/control/number_list.h"
#include "ui/core/dpi_manager.h"

namespace ui {

namespace {

bool IsSpace(wchar_t c) { return c != L'\0' && std::iswspace(c); }

// Applies one key='value' item; scale_dest is the running destscale setting of the string.
void ApplyItem(const std::wstring& key, const std::wstring& value, bool* scale_dest,
               ImageAttribute* attribute) {
  if (key == L"file" || key == L"res") {
    attribute->file = value;
  } else if (key == L"destscale") {
    *scale_dest = value == L"true";
  } else if (key == L"dest") {
    attribute->dest = ReadRect(value);
    if (*scale_dest) DpiManager::GetInstance()->ScaleRect(&attribute->dest);
  } else if (key == L"source") {
    // Source pixels belong to the image file, which is already drawn for its DPI.
    attribute->source = ReadRect(value);
  } else if (key == L"corner") {
    attribute->corner = ReadRect(value);
  } else if (key == L"fade") {
    attribute->fade = ReadInt(value);
  } else if (key == L"xtiled") {
    attribute->xtiled = value == L"true";
  } else if (key == L"ytiled") {
    attribute->ytiled = value == L"true";
  } else if (key == L"playcount") {
    attribute->play_count = ReadInt(value);
  }
}

}  // namespace

void ImageAttribute::Init(const std::wstring& image_string) {
  Reset();
  this->image_string = image_string;
  // A bare file name has no items: parsing stops at once and leaves the whole string here.
  file = image_string;
  Modify(image_string);
}

void ImageAttribute::Modify(const std::wstring& image_string) {
  const std::wstring& text = image_string;
  bool scale_dest = true;
  size_t pos = 0;
  while (pos < text.size()) {
    while (IsSpace(text[pos])) ++pos;
    size_t key_begin = pos;
    while (pos < text.size() && text[pos] != L'=' && !IsSpace(text[pos])) ++pos;
    std::wstring key = text.substr(key_begin, pos - key_begin);
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    if (pos >= text.size() || text[pos] != L'=') return;
    ++pos;
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    if (pos >= text.size() || text[pos] != L'\'') return;
    size_t value_begin = ++pos;
    size_t value_end = text.find(L'\'', value_begin);
    if (value_end == std::wstring::npos) return;
    std::wstring value = text.substr(value_begin, value_end - value_begin);
    if (!value.empty()) ApplyItem(key, value, &scale_dest, this);
    pos = value_end + 1;
    // Items are separated by exactly one space; anything else ends the string.
    if (pos >= text.size() || text[pos] != L' ') return;
    ++pos;
  }
}

bool ImageAttribute::HasDest() const {
  return dest.left != -1 && dest.top != -1 && dest.right != -1 && dest.bottom != -1;
}

bool ImageAttribute::HasSource() const {
  return source.left != -1 && source.top != -1 && source.right != -1 && source.bottom != -1;
}

void Image::SetImageString(const std::wstring& image_string) {
  ClearCache();
  attribute.Init(image_string);
}

void Image::ClearCache() {
  // The frame index belongs to the decoded image: a reload starts from the first frame.
  frame_timer.Reset();
  playing = false;
  current_frame = 0;
  completed_plays = 0;
  info.reset();
}

}  // namespace ui

// Progress bars: a label whose status image is the filled part of a range.

#include "ui/control/progress.h"

#include <cwctype>
#include <map>

#include "base/string_printf.h"
#include "ui/control/number_list.h"
#include "ui/core/dpi_manager.h"
#include "ui/core/global_manager.h"
#include "ui/render/render_context.h"

namespace ui {

void Progress::SetAttribute(const std::wstring& name, const std::wstring& value) {
  using Setter = void (*)(Progress* progress, const std::wstring& value);
  static const std::map<std::wstring, Setter> kSetters = {
      {L"hor", [](Progress* p, const std::wstring& v) { p->SetHorizontal(ReadBool(v)); }},
      {L"min", [](Progress* p, const std::wstring& v) { p->SetMinValue(ReadInt(v)); }},
      {L"max", [](Progress* p, const std::wstring& v) { p->SetMaxValue(ReadInt(v)); }},
      {L"value", [](Progress* p, const std::wstring& v) { p->SetValue(ReadInt(v)); }},
      {L"progressimage", [](Progress* p, const std::wstring& v) { p->SetProgressImage(v); }},
      {L"isstretchfore",
       [](Progress* p, const std::wstring& v) { p->SetStretchForeImage(ReadBool(v)); }},
      {L"progresscolor",
       [](Progress* p, const std::wstring& v) { p->SetProgressColor(SkipLeadingSpace(v)); }},
  };
  auto setter = kSetters.find(name);
  if (setter == kSetters.end()) {
    LabelTemplate<Control>::SetAttribute(name, value);
    return;
  }
  setter->second(this, value);
}

Progress::Progress() {
  // The percentage, if shown, sits in the middle of the bar.
  text_style_ = kTextCenter | kTextSingleLine;
  cy_fixed_ = DpiManager::GetInstance()->ScaleInt(12);
}

RECT Progress::GetProgressPos() {
  // A skin may give an empty or inverted range, or a value outside it; the bar repairs them
  // rather than dividing by zero or overflowing its rectangle.
  if (max_ <= min_) max_ = min_ + 1;
  if (value_ > max_) value_ = max_;
  if (value_ < min_) value_ = min_;
  double range = static_cast<double>(max_ - min_);
  double width = GetWidth();
  double height = GetHeight();
  RECT pos = {0, 0, 0, 0};
  if (horizontal_) {
    pos.right = static_cast<LONG>(width * (value_ - min_) / range);
    pos.bottom = static_cast<LONG>(height);
  } else {
    pos.top = static_cast<LONG>(height * (max_ - value_) / range);
    pos.right = static_cast<LONG>(width);
    pos.bottom = static_cast<LONG>(height);
  }
  return pos;
}

void Progress::SetHorizontal(bool horizontal) {
  if (horizontal_ == horizontal) return;
  horizontal_ = horizontal;
  Invalidate();
}

void Progress::SetMinValue(int min) {
  min_ = min;
  Invalidate();
}

void Progress::SetMaxValue(int max) {
  max_ = max;
  Invalidate();
}

void Progress::SetValue(double value) {
  value_ = value;
  Invalidate();
}

void Progress::SetStretchForeImage(bool stretch) {
  if (stretch_fore_ == stretch) return;
  stretch_fore_ = stretch;
  Invalidate();
}

void Progress::SetProgressImage(const std::wstring& image_string) {
  if (image_string == progress_image_.attribute.image_string) return;
  progress_image_.SetImageString(image_string);
  Invalidate();
}

void Progress::SetProgressColor(const std::wstring& color) {
  if (progress_color_ == color) return;
  progress_color_ = color;
  Invalidate();
}

void Progress::ClearImageCache() {
  LabelTemplate<Control>::ClearImageCache();
  progress_image_.ClearCache();
}

void Progress::PaintStatusImage(IRenderContext* context) {
  RECT pos = GetProgressPos();
  DWORD color = progress_color_.empty() ? 0 : GlobalManager::GetTextColor(progress_color_);
  if (color != 0) {
    RECT filled = rect_;
    if (horizontal_) {
      filled.right = filled.left + pos.right;
    } else {
      filled.top = filled.top + pos.top;
    }
    context->DrawColor(filled, color);
  }
  if (progress_image_.attribute.image_string.empty()) return;
  if (stretch_fore_) {
    progress_image_modify_ = nbase::StringPrintf(L"destscale='false' dest='%ld,%ld,%ld,%ld'",
                                                 pos.left, pos.top, pos.right, pos.bottom);
  } else {
    // Unstretched: the filled part shows the same part of the image, as if the image lay under
    // the whole bar and only the filled part were uncovered.
    progress_image_modify_ = nbase::StringPrintf(
        L"destscale='false' dest='%ld,%ld,%ld,%ld' source='%ld,%ld,%ld,%ld'", pos.left, pos.top,
        pos.right, pos.bottom, pos.left, pos.top, pos.right, pos.bottom);
  }
  DrawImage(context, progress_image_, progress_image_modify_);
}

}  // namespace ui

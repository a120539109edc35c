// Labels: a text, its font, alignment, colours per state and inner padding.

#include "ui/control/label.h"

#include <algorithm>
#include <map>
#include <memory>
#include <type_traits>

#include "base/string_util.h"
#include "ui/control/number_list.h"
#include "ui/core/dpi_manager.h"
#include "ui/core/global_manager.h"
#include "ui/core/lang_manager.h"
#include "ui/render/render_context.h"
#include "ui/render/render_factory.h"

namespace ui {

namespace {

// The words of an align value, each found as a substring and applied in this order. Each
// clears some bits and sets others; "vcenter" contains "center", so it gets both rules, and
// "left"/"right"/"top" drop single line and vertical centring that only "vcenter" and "bottom"
// bring back.
struct AlignRule {
  // Matched as a plain, case-sensitive substring of the align value, so one value can hold several
  // words.
  const wchar_t* word;
  // The clear bits are removed from the style before the set bits are ORed in.
  UINT clear;
  UINT set;
};
// Rules run from top to bottom, so for "right bottom" the bottom rule runs after the right rule
// and can override bits that rule set.
constexpr AlignRule kAlignRules[] = {
    {L"left", 0x27, 0x00},   {L"center", 0x02, 0x01}, {L"right", 0x25, 0x02},
    {L"top", 0x0C, 0x20},    {L"vcenter", 0x08, 0x25}, {L"bottom", 0x04, 0x28},
};

// Starts from the current style, so bits that no matching rule touches survive, and a value with
// no known word returns the style unchanged.
UINT ApplyAlign(UINT style, const std::wstring& value) {
  for (const AlignRule& rule : kAlignRules) {
    if (value.find(rule.word) == std::wstring::npos) continue;
    style &= ~rule.clear;
    style |= rule.set;
  }
  return style;
}

// Built once on first use; it maps each per-state text colour attribute name to its state so that
// SetAttribute can forward it.
const std::map<std::wstring, ControlStateType>& TextColorAttributes() {
  static const std::map<std::wstring, ControlStateType> kNames = {
      {L"normaltextcolor", kControlStateNormal},
      {L"hottextcolor", kControlStateHot},
      {L"pushedtextcolor", kControlStatePushed},
      {L"disabledtextcolor", kControlStateDisabled},
  };
  return kNames;
}

}  // namespace

// The label's own setters are tried first, then the four text colour names, and only then the base
// class T, so a name here shadows a base attribute with the same name.
template <typename T>
void LabelTemplate<T>::SetAttribute(const std::wstring& name, const std::wstring& value) {
  using Setter = void (*)(LabelTemplate<T>* label, const std::wstring& value);
  // Capture-free lambdas convert to plain function pointers, and the table is built once per
  // instantiation.
  static const std::map<std::wstring, Setter> kSetters = {
      {L"align",
       [](LabelTemplate<T>* l, const std::wstring& v) {
         // Applies the align words over the current style, so repeated align attributes add up
         // instead of starting over.
         l->SetTextStyle(ApplyAlign(l->text_style_, v));
       }},
      {L"endellipsis",
       [](LabelTemplate<T>* l, const std::wstring& v) {
         // Only the end-ellipsis bit changes, and the rest of the style is kept.
         l->SetTextStyle(ReadBool(v) ? (l->text_style_ | kTextEndEllipsis)
                                   : (l->text_style_ & ~kTextEndEllipsis));
       }},
      {L"singleline", [](LabelTemplate<T>* l, const std::wstring& v) { l->SetSingleLine(ReadBool(v)); }},
      {L"linelimit", [](LabelTemplate<T>* l, const std::wstring& v) { l->SetLineLimit(ReadBool(v)); }},
      {L"text", [](LabelTemplate<T>* l, const std::wstring& v) { l->SetText(v); }},
      {L"textid", [](LabelTemplate<T>* l, const std::wstring& v) { l->SetTextId(v); }},
      {L"font", [](LabelTemplate<T>* l, const std::wstring& v) { l->SetFont(ReadInt(v)); }},
      {L"textpadding",
       [](LabelTemplate<T>* l, const std::wstring& v) { l->SetTextPadding(ReadRect(v), true); }},
  };
  auto setter = kSetters.find(name);
  if (setter != kSetters.end()) {
    setter->second(this, value);
    return;
  }
  auto color = TextColorAttributes().find(name);
  if (color != TextColorAttributes().end()) {
    SetStateTextColor(color->second, value);
    return;
  }
  T::SetAttribute(name, value);
}

template <typename T>
LabelTemplate<T>::LabelTemplate() {
  // A leaf label is as big as its text; a label box is a container and fills its place.
  if (std::is_same<T, Box>::value) {
    this->cx_fixed_ = kDimensionStretch;
    this->cy_fixed_ = kDimensionStretch;
  } else {
    this->cx_fixed_ = kDimensionAuto;
    this->cy_fixed_ = kDimensionAuto;
  }
  // Only normal and disabled get defaults; hot and pushed stay unset, so GetPaintStateTextColor
  // falls back past them.
  text_colors_[kControlStateNormal] = GlobalManager::GetDefaultTextColor();
  text_colors_[kControlStateDisabled] = GlobalManager::GetDefaultDisabledTextColor();
}

template <typename T>
std::wstring LabelTemplate<T>::GetText() const {
  // The literal text wins; the id is looked up on every call, and only while no literal text is
  // set.
  if (text_.empty() && !text_id_.empty()) {
    return LangManager::GetInstance()->GetStringViaID(text_id_);
  }
  return text_;
}

template <typename T>
std::string LabelTemplate<T>::GetUTF8Text() const {
  return nbase::WideToUtf8(GetText());
}

template <typename T>
void LabelTemplate<T>::SetText(const std::wstring& text) {
  // Setting the same text again triggers no relayout or repaint.
  if (text == text_) return;
  text_ = text;
  TextChanged();
}

template <typename T>
void LabelTemplate<T>::SetUTF8Text(const std::string& text) {
  SetText(nbase::Utf8ToWide(text));
}

template <typename T>
void LabelTemplate<T>::SetTextId(const std::wstring& id) {
  if (id == text_id_) return;
  text_id_ = id;
  TextChanged();
}

template <typename T>
void LabelTemplate<T>::SetUTF8TextId(const std::string& id) {
  SetTextId(nbase::Utf8ToWide(id));
}

template <typename T>
void LabelTemplate<T>::TextChanged() {
  // When either dimension follows the text, its measured size can change, so the ancestors lay out
  // again; a fixed-size label only needs a repaint.
  if (this->cx_fixed_ == kDimensionAuto || this->cy_fixed_ == kDimensionAuto) {
    this->ArrangeAncestor();
  } else {
    this->Invalidate();
  }
}

template <typename T>
void LabelTemplate<T>::SetFont(int index) {
  font_ = index;
  this->Invalidate();
}

template <typename T>
void LabelTemplate<T>::SetTextStyle(UINT style) {
  text_style_ = style;
  this->Invalidate();
}

template <typename T>
void LabelTemplate<T>::SetSingleLine(bool single_line) {
  if (single_line_ == single_line) return;
  single_line_ = single_line;
  this->Invalidate();
}

template <typename T>
void LabelTemplate<T>::SetLineLimit(bool line_limit) {
  if (line_limit_ == line_limit) return;
  line_limit_ = line_limit;
  this->Invalidate();
}

template <typename T>
void LabelTemplate<T>::SetTextPadding(RECT padding, bool need_dpi_scale) {
  // Scaling is applied to the by-value copy before it is stored, so the caller's RECT is
  // untouched.
  if (need_dpi_scale) DpiManager::GetInstance()->ScaleRect(&padding);
  text_padding_ = padding;
  TextChanged();
}

template <typename T>
std::wstring LabelTemplate<T>::GetStateTextColor(ControlStateType state) const {
  auto found = text_colors_.find(state);
  return found == text_colors_.end() ? std::wstring() : found->second;
}

template <typename T>
void LabelTemplate<T>::SetStateTextColor(ControlStateType state, const std::wstring& color) {
  // Even an empty hot colour switches the fade on, but PaintText still needs both a normal and a
  // hot colour before it fades.
  if (state == kControlStateHot) this->animation_manager_.SetFadeHot(true);
  text_colors_[state] = color;
  this->Invalidate();
}

template <typename T>
std::wstring LabelTemplate<T>::GetPaintStateTextColor() const {
  // For example, a pushed label with no pushed colour falls to hot, and with no hot colour either
  // it goes on to normal; disabled skips hot and goes straight to normal.
  ControlStateType state = this->state_;
  if (state == kControlStatePushed && GetStateTextColor(state).empty()) state = kControlStateHot;
  if (state == kControlStateHot && GetStateTextColor(state).empty()) state = kControlStateNormal;
  if (state == kControlStateDisabled && GetStateTextColor(state).empty()) {
    state = kControlStateNormal;
  }
  return GetStateTextColor(state);
}

template <typename T>
SIZE LabelTemplate<T>::EstimateText(SIZE available) {
  // single_line_ overrides the style word's single-line bit, so the two cannot disagree when the
  // text is measured.
  UINT style = single_line_ ? (text_style_ | kTextSingleLine) : (text_style_ & ~kTextSingleLine);
  std::wstring text = GetText();
  // Empty text, a missing factory or a missing context all measure as 0 by 0.
  if (text.empty()) return SIZE{0, 0};
  IRenderFactory* factory = GlobalManager::GetRenderFactory();
  if (!factory) return SIZE{0, 0};
  // Measuring needs a device context but no pixels; a private one keeps the window's surface
  // out of the layout pass.
  std::unique_ptr<IRenderContext> context = factory->CreateRenderContext();
  if (!context) return SIZE{0, 0};

  int padding_x = text_padding_.left + text_padding_.right;
  int padding_y = text_padding_.top + text_padding_.bottom;
  // The wrap limit is the fixed width minus padding, so 100 with padding 10+10 gives 80; a padding
  // wider than the width, or a width that is not fixed, passes 0.
  int limit = this->cx_fixed_ >= 0 ? std::max(this->cx_fixed_ - padding_x, 0) : 0;
  RECT measured = context->MeasureText(text, font_, style, limit);
  // A dimension that is not auto keeps the bare measured extent, without padding.
  SIZE size = {measured.right - measured.left, measured.bottom - measured.top};
  bool auto_width = this->cx_fixed_ == kDimensionAuto;
  bool auto_height = this->cy_fixed_ == kDimensionAuto;
  if (auto_width) size.cx = padding_x + (measured.right - measured.left);
  if (auto_height) {
    // For example, available width 200 with padding 20 gives a room of 180; a 250-wide multi-line
    // text is measured again at 180, reports width 200 and marks itself wrapped.
    int room = available.cx - padding_x;
    // A wrapping label wider than its room wraps at the room's edge; the next pass may have a
    // different room, so the estimate must be made again.
    bool no_max_width = this->cx_max_ < 0 || this->cx_max_ == kMaxDimension;
    if (!single_line_ && auto_width && no_max_width && room < measured.right - measured.left) {
      measured = context->MeasureText(text, font_, style, std::max(room, 0));
      size.cx = padding_x + std::max(room, 0);
      wrapped_ = true;
    }
    // After a wrap, the height comes from the second measurement, so it counts the extra lines.
    size.cy = padding_y + (measured.bottom - measured.top);
  }
  return size;
}

template <typename T>
SIZE LabelTemplate<T>::EstimateSize(SIZE available) {
  // Cleared before the base call, because that call reaches EstimateText, which may set it again.
  wrapped_ = false;
  SIZE size = T::EstimateSize(available);
  // The base marks the estimate settled after asking for the text size; a wrapped text
  // depends on the room it is given, so it stays open.
  if (wrapped_) this->re_estimate_size_ = true;
  return size;
}

template <typename T>
void LabelTemplate<T>::DrawLabelText(IRenderContext* context, const std::wstring& color_name,
                                     BYTE alpha) {
  // For example, a rect of 0,0,100,30 with padding 5,2,5,2 draws into 5,2,95,28.
  RECT rect = this->rect_;
  rect.left += text_padding_.left;
  rect.top += text_padding_.top;
  rect.right -= text_padding_.right;
  rect.bottom -= text_padding_.bottom;
  // Uses the same single-line rule as EstimateText, so the drawn text matches the measured text.
  UINT style = single_line_ ? (text_style_ | kTextSingleLine) : (text_style_ & ~kTextSingleLine);
  context->DrawText(rect, GetText(), GlobalManager::GetTextColor(color_name), font_, style, alpha,
                    line_limit_);
}

template <typename T>
void LabelTemplate<T>::PaintText(IRenderContext* context) {
  // Empty text draws nothing, even while the hot fade is running.
  if (GetText().empty()) return;
  bool hot_fade = this->animation_manager_.GetAnimationPlayer(kAnimationHot) != nullptr;
  bool normal_or_hot = this->state_ == kControlStateNormal || this->state_ == kControlStateHot;
  std::wstring normal = GetStateTextColor(kControlStateNormal);
  std::wstring hot = GetStateTextColor(kControlStateHot);
  // Unlike the fallback path, the fade needs both a normal and a hot colour; otherwise the text
  // takes its state colour at full opacity.
  if (hot_fade && normal_or_hot && !normal.empty() && !hot.empty()) {
    // The hot colour fades in over the normal one as the hot alpha grows.
    DrawLabelText(context, normal, 255);
    // At a hot alpha of 0, only the normal colour is drawn.
    if (this->hot_alpha_ >= 1) DrawLabelText(context, hot, static_cast<BYTE>(this->hot_alpha_));
    return;
  }
  DrawLabelText(context, GetPaintStateTextColor(), 255);
}

// These are the only two instantiations; they pair with the extern template declarations in
// label.h, so other files do not instantiate the members themselves.
template class LabelTemplate<Control>;
template class LabelTemplate<Box>;

}  // namespace ui

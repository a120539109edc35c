// Check boxes: buttons with a selected state and a second set of looks for it.

#include "ui/control/check_box.h"

#include <map>

#include "ui/core/global_manager.h"
#include "ui/core/window.h"
#include "ui/render/render_context.h"

namespace ui {

namespace {

// The state-image sets a selected check box paints from.
const wchar_t kSelectedBkSet[] = L"selectedbk";
const wchar_t kSelectedForeSet[] = L"selectedfore";

// One attribute name's target: with a set, the value is an image string stored under that set and
// state; with a null set, it is a selected colour for that state.
struct StateAttribute {
  const wchar_t* set;  // image set, or null for a colour
  ControlStateType state;
};

// Built once on first use and returned by reference, so every lookup in SetAttribute shares one
// table.
const std::map<std::wstring, StateAttribute>& StateAttributes() {
  static const std::map<std::wstring, StateAttribute> kNames = {
      {L"selectednormalimage", {kSelectedBkSet, kControlStateNormal}},
      {L"selectedhotimage", {kSelectedBkSet, kControlStateHot}},
      {L"selectedpushedimage", {kSelectedBkSet, kControlStatePushed}},
      {L"selecteddisabledimage", {kSelectedBkSet, kControlStateDisabled}},
      {L"selectedforenormalimage", {kSelectedForeSet, kControlStateNormal}},
      {L"selectedforehotimage", {kSelectedForeSet, kControlStateHot}},
      {L"selectedforepushedimage", {kSelectedForeSet, kControlStatePushed}},
      {L"selectedforedisabledimage", {kSelectedForeSet, kControlStateDisabled}},
      {L"selectednormalcolor", {nullptr, kControlStateNormal}},
      {L"selectedhotcolor", {nullptr, kControlStateHot}},
      {L"selectedpushedcolor", {nullptr, kControlStatePushed}},
      {L"selecteddisabledcolor", {nullptr, kControlStateDisabled}},
  };
  return kNames;
}

}  // namespace

template <typename T>
void CheckBoxTemplate<T>::SetAttribute(const std::wstring& name, const std::wstring& value) {
  // These two are not keyed by state, so they are matched before the table; only the exact string
  // "true" selects, any other value unselects, and the change raises the select event when a
  // window is attached.
  if (name == L"selected") {
    Selected(value == L"true", true);
    return;
  }
  if (name == L"selectedtextcolor") {
    SetSelectedTextColor(value);
    return;
  }
  // Names outside the table fall back to the button's own attributes.
  auto found = StateAttributes().find(name);
  if (found == StateAttributes().end()) {
    ButtonTemplate<T>::SetAttribute(name, value);
    return;
  }
  if (found->second.set) {
    // A hot image switches the hot fade on, as for the unselected images.
    this->SetStateImageOf(found->second.set, found->second.state, value);
  } else {
    SetSelectedStateColor(found->second.state, value);
  }
}

template <typename T>
void CheckBoxTemplate<T>::Selected(bool selected, bool trigger_event) {
  // Setting the current value again does nothing: no event and no repaint.
  if (selected_ == selected) return;
  selected_ = selected;
  // The event goes out only with an attached window and a caller that asks for it.
  if (this->window_ && trigger_event) {
    this->window_->NotifyControl(this, selected_ ? kEventSelect : kEventUnSelect);
  }
  // Selected and unselected looks differ, so any change repaints.
  this->Invalidate();
}

template <typename T>
void CheckBoxTemplate<T>::Activate() {
  // This replaces the button's activation, so a click, Space or Return on a check box sends no
  // click event from here; the toggle raises select or unselect instead.
  if (!this->IsActivatable()) return;
  Selected(!selected_, true);
}

template <typename T>
Image* CheckBoxTemplate<T>::GetEstimateImage() {
  // The unselected images size the control first; a selected background counts only when none of
  // them has a file, tried in normal, hot, pushed, disabled order.
  if (Image* image = ButtonTemplate<T>::GetEstimateImage()) return image;
  for (ControlStateType state : {kControlStateNormal, kControlStateHot, kControlStatePushed,
                                 kControlStateDisabled}) {
    Image* image = this->GetStateImageObject(kSelectedBkSet, state);
    if (image && !image->attribute.file.empty()) return image;
  }
  return nullptr;
}

template <typename T>
bool CheckBoxTemplate<T>::HasHotState() {
  // A selected hot colour or a hot text colour also counts as a hot look, which decides whether
  // hovering starts the hot fade and repaints.
  return !GetSelectedStateColor(kControlStateHot).empty() ||
         !this->GetStateTextColor(kControlStateHot).empty() || ButtonTemplate<T>::HasHotState();
}

template <typename T>
std::wstring CheckBoxTemplate<T>::GetSelectedStateImage(ControlStateType state) const {
  // Empty when the set has no image for this state or its image string is empty, since the lookup
  // returns null then.
  Image* image = this->GetStateImageObject(kSelectedBkSet, state);
  return image ? image->attribute.image_string : std::wstring();
}

template <typename T>
void CheckBoxTemplate<T>::SetSelectedStateImage(ControlStateType state,
                                                const std::wstring& image_string) {
  // As with other state images, a hot image switches the hot fade on and an auto-sized control
  // relayouts.
  this->SetStateImageOf(kSelectedBkSet, state, image_string);
}

template <typename T>
std::wstring CheckBoxTemplate<T>::GetSelectedForeStateImage(ControlStateType state) const {
  Image* image = this->GetStateImageObject(kSelectedForeSet, state);
  return image ? image->attribute.image_string : std::wstring();
}

template <typename T>
void CheckBoxTemplate<T>::SetSelectedForeStateImage(ControlStateType state,
                                                    const std::wstring& image_string) {
  this->SetStateImageOf(kSelectedForeSet, state, image_string);
}

template <typename T>
void CheckBoxTemplate<T>::SetSelectedTextColor(const std::wstring& color) {
  // Only a real change repaints.
  if (selected_text_color_ == color) return;
  selected_text_color_ = color;
  this->Invalidate();
}

template <typename T>
std::wstring CheckBoxTemplate<T>::GetSelectedStateColor(ControlStateType state) const {
  auto found = selected_colors_.find(state);
  return found == selected_colors_.end() ? std::wstring() : found->second;
}

template <typename T>
void CheckBoxTemplate<T>::SetSelectedStateColor(ControlStateType state,
                                                const std::wstring& color) {
  // The getter treats a missing entry as the empty colour, so storing an empty colour for an unset
  // state does nothing.
  if (GetSelectedStateColor(state) == color) return;
  selected_colors_[state] = color;
  this->Invalidate();
}

template <typename T>
void CheckBoxTemplate<T>::PaintStatusColor(IRenderContext* context) {
  // An unselected box paints exactly as a button.
  if (!selected_) {
    ButtonTemplate<T>::PaintStatusColor(context);
    return;
  }
  // Missing selected colours fall back pushed to hot to normal, and disabled to normal; e.g.
  // pushed with only a normal colour set goes pushed, hot, then normal.
  ControlStateType state = this->state_;
  if (state == kControlStatePushed && GetSelectedStateColor(state).empty()) {
    state = kControlStateHot;
  }
  if (state == kControlStateHot && GetSelectedStateColor(state).empty()) {
    state = kControlStateNormal;
  }
  if (state == kControlStateDisabled && GetSelectedStateColor(state).empty()) {
    state = kControlStateNormal;
  }
  std::wstring color = GetSelectedStateColor(state);
  // If even the normal selected colour is empty, nothing is painted.
  if (!color.empty()) context->DrawColor(this->paint_rect_, color);
}

template <typename T>
void CheckBoxTemplate<T>::PaintStatusImage(IRenderContext* context) {
  if (!selected_) {
    ButtonTemplate<T>::PaintStatusImage(context);
    return;
  }
  // Selected backgrounds go under selected foregrounds; the unselected images are not painted
  // while selected.
  this->PaintStateImageSet(context, kSelectedBkSet);
  this->PaintStateImageSet(context, kSelectedForeSet);
}

template <typename T>
void CheckBoxTemplate<T>::PaintText(IRenderContext* context) {
  if (!selected_) {
    ButtonTemplate<T>::PaintText(context);
    return;
  }
  // With no text there is nothing to draw.
  if (this->GetText().empty()) return;
  // The selected text colour when set, else the normal one; a disabled box ignores both and uses
  // the disabled text colour, falling back to normal.
  std::wstring color = selected_text_color_.empty()
                           ? this->GetStateTextColor(kControlStateNormal)
                           : selected_text_color_;
  if (!this->IsEnabled()) {
    color = this->GetStateTextColor(kControlStateDisabled);
    if (color.empty()) color = this->GetStateTextColor(kControlStateNormal);
  }
  this->DrawLabelText(context, color, 255);
}

// Explicit instantiations matching the header's extern declarations, so other files link to these
// rather than instantiating their own.
template class CheckBoxTemplate<Control>;
template class CheckBoxTemplate<Box>;

}  // namespace ui

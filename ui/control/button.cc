// Buttons: labels that a click, Space or Return activates.

#include "ui/control/button.h"

#include "ui/core/window.h"

namespace ui {

template <typename T>
ButtonTemplate<T>::ButtonTemplate() {
  // A button's caption sits in its middle.
  this->text_style_ = kLabelDefaultTextStyle | kTextCenter | kTextVCenter;
}

template <typename T>
void ButtonTemplate<T>::Activate() {
  if (!this->IsActivatable() || !this->window_) return;
  this->SendEvent(kEventClick, 0, 0, 0, this->window_->GetLastMousePos());
}

template <typename T>
void ButtonTemplate<T>::HandleMessage(EventArgs& args) {
  bool mouse_kind = args.type >= kEventMouseMove && args.type <= kEventMouseScrollWheel;
  if ((this->IsMouseEnabled() || !mouse_kind) && args.type == kEventKeyDown &&
      args.sender == this && this->IsKeyboardEnabled() &&
      (args.key == VK_SPACE || args.key == VK_RETURN)) {
    // Nothing after this: a click handler may delete the button.
    Activate();
    return;
  }
  // Context menus, mouse-disabled forwarding and the state changes are the base's.
  T::HandleMessage(args);
}

template class ButtonTemplate<Control>;
template class ButtonTemplate<Box>;

}  // namespace ui

#pragma once

#include <windows.h>

#include "ui/control/label.h"

namespace ui {

// A label that can be clicked: by mouse, or by Space or Return while it has the keyboard.
template <typename T>
class ButtonTemplate : public LabelTemplate<T> {
 public:
  ButtonTemplate();

  // Raises the click on the button's own handlers, with the window's last mouse point.
  void Activate() override;

 protected:
  void HandleMessage(EventArgs& args) override;
};

using Button = ButtonTemplate<Control>;
using ButtonBox = ButtonTemplate<Box>;

extern template class ButtonTemplate<Control>;
extern template class ButtonTemplate<Box>;

}  // namespace ui

#pragma once

#include <windows.h>

#include <initializer_list>
#include <vector>

#include "ui/box/box.h"
#include "ui/control/control.h"

namespace ui_test {

// A plain control with the given width and height rules (pixels, or kDimensionStretch /
// kDimensionAuto), as a skin would declare it.
inline ui::Control* MakeChild(int width, int height) {
  auto* control = new ui::Control;
  control->SetFixedWidth(width, false, false);
  control->SetFixedHeight(height, false, false);
  return control;
}

// Adds children to box (which owns them) and returns them in order.
inline std::vector<ui::Control*> AddChildren(ui::Box* box,
                                             std::initializer_list<ui::Control*> children) {
  std::vector<ui::Control*> added;
  for (ui::Control* child : children) {
    box->Add(child);
    added.push_back(child);
  }
  return added;
}

// Places box at (0, 0) with the given size; its layout arranges the children.
inline void PlaceBox(ui::Box* box, int width, int height) {
  box->SetPos(RECT{0, 0, width, height});
}

}  // namespace ui_test

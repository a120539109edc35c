#pragma once

#include "ui/box/layout.h"

namespace ui {

// Places children left to right. Fixed and auto widths are taken as estimated; stretch children
// share the width that is left, the first of them taking the pixels that do not divide evenly.
// Floating children are placed over the whole rect and take no room.
class HLayout : public Layout {
 public:
  SIZE ArrangeChild(const std::vector<Control*>& children, RECT rect) override;
  SIZE AjustSizeByChild(const std::vector<Control*>& children, SIZE available) override;
};

}  // namespace ui

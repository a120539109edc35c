#pragma once

#include "ui/box/layout.h"

namespace ui {

// Places children top to bottom: HLayout with the axes exchanged.
class VLayout : public Layout {
 public:
  SIZE ArrangeChild(const std::vector<Control*>& children, RECT rect) override;
  SIZE AjustSizeByChild(const std::vector<Control*>& children, SIZE available) override;
};

}  // namespace ui

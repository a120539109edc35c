/*
 * Lays children out left to right by passing the shared line code the horizontal flag, the child
 * margin and, for sizing, the padding.
 */
#include "ui/box/hlayout.h"

#include "ui/box/linear_layout.h"

namespace ui {

SIZE HLayout::ArrangeChild(const std::vector<Control*>& children, RECT rect) {
  return ArrangeInLine(children, rect, child_margin_, true);
}

SIZE HLayout::AjustSizeByChild(const std::vector<Control*>& children, SIZE available) {
  return LineSizeForChildren(children, available, child_margin_, padding_, true);
}

}  // namespace ui

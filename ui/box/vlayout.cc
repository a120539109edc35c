/*
 * Both layout steps forward to the shared line helpers with the child margin, the padding when
 * measuring, and a false final flag.
 */
#include "ui/box/vlayout.h"

#include "ui/box/linear_layout.h"

namespace ui {

SIZE VLayout::ArrangeChild(const std::vector<Control*>& children, RECT rect) {
  return ArrangeInLine(children, rect, child_margin_, false);
}

SIZE VLayout::AjustSizeByChild(const std::vector<Control*>& children, SIZE available) {
  return LineSizeForChildren(children, available, child_margin_, padding_, false);
}

}  // namespace ui

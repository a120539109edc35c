#include "ui/box/layout.h"

#include <algorithm>

#include "ui/box/box.h"
#include "ui/control/control.h"
#include "ui/control/number_list.h"
#include "ui/core/dpi_manager.h"

namespace ui {

StretchShare ComputeStretchShare(int length, int fixed_total, int stretch_count) {
  StretchShare result;
  // A row of fixed children (a logo, a label and a button) has nothing to share out.
  if (stretch_count <= 0) return result;
  result.share = std::max<int>((length - fixed_total) / stretch_count, 0);
  result.remainder = length - stretch_count * result.share - fixed_total;
  return result;
}

int AlignInRange(int start, int end, int size, int align) {
  switch (align) {
    case 1:
      // Integer division truncates: an odd leftover leaves the extra pixel after the item.
      return start + (end - size - start) / 2;
    case 2:
      return end - size;
    default:
      return start;
  }
}

int ClampWidth(const Control* control, int width) {
  width = std::max<int>(width, control->GetMinWidth());
  if (control->GetMaxWidth() >= 0) width = std::min<int>(width, control->GetMaxWidth());
  return width;
}

int ClampHeight(const Control* control, int height) {
  height = std::max<int>(height, control->GetMinHeight());
  if (control->GetMaxHeight() >= 0) height = std::min<int>(height, control->GetMaxHeight());
  return height;
}

bool Layout::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"padding") {
    SetPadding(ReadRect(value), true);
  } else if (name == L"childmargin") {
    SetChildMargin(ReadInt(value));
  } else {
    return false;
  }
  return true;
}

void Layout::SetPadding(RECT padding, bool need_dpi_scale) {
  if (need_dpi_scale) DpiManager::GetInstance()->ScaleRect(&padding);
  padding_ = padding;
  RearrangeOwner();
}

void Layout::SetChildMargin(int margin) {
  child_margin_ = DpiManager::GetInstance()->ScaleInt(margin);
  RearrangeOwner();
}

void Layout::RearrangeOwner() {
  if (owner_ != nullptr) owner_->Arrange();
}

SIZE Layout::SetFloatPos(Control* control, RECT rect) {
  if (!control->IsVisible()) return SIZE{0, 0};
  RECT margin = control->GetMargin();
  RECT inner = {rect.left + margin.left, rect.top + margin.top, rect.right - margin.right,
                rect.bottom - margin.bottom};
  int inner_width = inner.right - inner.left;
  int inner_height = inner.bottom - inner.top;
  SIZE size = control->EstimateSize(SIZE{inner_width, inner_height});

  // Auto-sized text wider than the room: estimate again at the room's width so it can wrap.
  if (control->GetFixedWidth() == kDimensionAuto && control->GetFixedHeight() == kDimensionAuto &&
      control->GetMaxWidth() == kDimensionStretch) {
    int room = std::max<int>(inner_width, 0);
    if (room < size.cx) {
      control->SetFixedWidth(room, false, false);
      size = control->EstimateSize(SIZE{inner_width, inner_height});
      control->SetFixedWidth(kDimensionAuto, false, false);
    }
  }

  if (size.cx == kDimensionStretch) size.cx = std::max<int>(inner_width, 0);
  size.cx = ClampWidth(control, size.cx);
  if (size.cy == kDimensionStretch) size.cy = std::max<int>(inner_height, 0);
  // The height's maximum applies whatever its sign.
  size.cy = std::min<int>(std::max<int>(size.cy, control->GetMinHeight()), control->GetMaxHeight());

  int x = AlignInRange(inner.left, inner.right, size.cx, control->GetHorAlignType());
  int y = AlignInRange(inner.top, inner.bottom, size.cy, control->GetVerAlignType());
  control->SetPos(RECT{x, y, x + size.cx, y + size.cy});
  return size;
}

SIZE Layout::ArrangeChild(const std::vector<Control*>& children, RECT rect) {
  SIZE used = {0, 0};
  for (Control* child : children) {
    SIZE size = SetFloatPos(child, rect);
    used.cx = std::max<int>(used.cx, size.cx);
    used.cy = std::max<int>(used.cy, size.cy);
  }
  return used;
}

SIZE Layout::AjustSizeByChild(const std::vector<Control*>& children, SIZE available) {
  // Children overlap, so the box needs the largest of them. The start is far below any real size:
  // a box without visible children ends up negative and its parent treats it as empty.
  SIZE needed = {-9999, -9999};
  for (Control* child : children) {
    if (!child->IsVisible()) continue;
    SIZE size = child->EstimateSize(available);
    RECT margin = child->GetMargin();
    needed.cx = std::max<int>(needed.cx, margin.left + ClampWidth(child, size.cx) + margin.right);
    needed.cy = std::max<int>(needed.cy, margin.top + ClampHeight(child, size.cy) + margin.bottom);
  }
  needed.cx += padding_.left + padding_.right;
  needed.cy += padding_.top + padding_.bottom;
  return needed;
}

}  // namespace ui

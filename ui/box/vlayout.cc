#include "ui/box/vlayout.h"

#include <algorithm>

#include "ui/control/control.h"

namespace ui {

SIZE VLayout::ArrangeChild(const std::vector<Control*>& children, RECT rect) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;

  // Pass 1: measure what the fixed and auto children take, and count the stretch ones.
  int flow_count = 0;
  int stretch_count = 0;
  int fixed_total = 0;
  for (Control* child : children) {
    if (!child->IsVisible() || child->IsFloat()) continue;
    ++flow_count;
    RECT margin = child->GetMargin();
    SIZE size = child->EstimateSize(SIZE{width, height});
    if (size.cy == kDimensionStretch) {
      ++stretch_count;
      fixed_total += margin.top + margin.bottom;
    } else {
      fixed_total += ClampHeight(child, size.cy) + margin.top + margin.bottom;
    }
  }
  if (flow_count > 1) fixed_total += child_margin_ * (flow_count - 1);

  // Pass 2: share out what is left among the stretch children.
  StretchShare stretch = ComputeStretchShare(height, fixed_total, stretch_count);

  // Pass 3: place the children along a cursor.
  int cursor = rect.top;
  int remaining = height;
  int used_width = 0;
  int used_height = 0;
  for (Control* child : children) {
    if (!child->IsVisible()) continue;
    if (child->IsFloat()) {
      SetFloatPos(child, rect);
      continue;
    }
    RECT margin = child->GetMargin();
    remaining -= margin.top;
    SIZE size = child->EstimateSize(SIZE{width, remaining});
    if (size.cy == kDimensionStretch) {
      size.cy = stretch.share;
      if (stretch.remainder > 0) {
        ++size.cy;
        --stretch.remainder;
      }
    }
    size.cy = ClampHeight(child, size.cy);
    if (size.cx == kDimensionStretch) size.cx = width - margin.left - margin.right;
    size.cx = std::max<int>(size.cx, 0);
    size.cx = std::min<int>(std::max<int>(size.cx, child->GetMinWidth()), child->GetMaxWidth());

    int x = AlignInRange(rect.left + margin.left, rect.right - margin.right, size.cx,
                         child->GetHorAlignType());
    int y = cursor + margin.top;
    child->SetPos(RECT{x, y, x + size.cx, y + size.cy});

    cursor += margin.top + size.cy + margin.bottom + child_margin_;
    remaining -= size.cy + margin.bottom + child_margin_;
    used_height += size.cy + margin.top + margin.bottom;
    used_width = std::max<int>(used_width, size.cx);
  }
  if (flow_count > 1) used_height += child_margin_ * (flow_count - 1);
  return SIZE{used_width, used_height};
}

SIZE VLayout::AjustSizeByChild(const std::vector<Control*>& children, SIZE available) {
  SIZE needed = {0, 0};
  int count = 0;
  for (Control* child : children) {
    if (!child->IsVisible() || child->IsFloat()) continue;
    ++count;
    RECT margin = child->GetMargin();
    SIZE size = child->EstimateSize(available);
    // A stretch child counts with its -1: it takes no room of its own in an auto box.
    needed.cy += ClampHeight(child, size.cy) + margin.top + margin.bottom;
    needed.cx = std::max<int>(needed.cx, margin.left + ClampWidth(child, size.cx) + margin.right);
  }
  if (count > 1) needed.cy += child_margin_ * (count - 1);
  needed.cx += padding_.left + padding_.right;
  needed.cy += padding_.top + padding_.bottom;
  return needed;
}

}  // namespace ui

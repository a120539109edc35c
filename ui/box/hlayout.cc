#include "ui/box/hlayout.h"

#include <algorithm>

#include "ui/control/control.h"

namespace ui {

SIZE HLayout::ArrangeChild(const std::vector<Control*>& children, RECT rect) {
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
    if (size.cx == kDimensionStretch) {
      ++stretch_count;
      fixed_total += margin.left + margin.right;
    } else {
      fixed_total += ClampWidth(child, size.cx) + margin.left + margin.right;
    }
  }
  if (flow_count > 1) fixed_total += child_margin_ * (flow_count - 1);

  // Pass 2: share out what is left among the stretch children.
  StretchShare stretch = ComputeStretchShare(width, fixed_total, stretch_count);

  // Pass 3: place the children along a cursor.
  int cursor = rect.left;
  int remaining = width;
  int used_width = 0;
  int used_height = 0;
  for (Control* child : children) {
    if (!child->IsVisible()) continue;
    if (child->IsFloat()) {
      SetFloatPos(child, rect);
      continue;
    }
    RECT margin = child->GetMargin();
    remaining -= margin.left;
    SIZE size = child->EstimateSize(SIZE{remaining, height});
    if (size.cx == kDimensionStretch) {
      size.cx = stretch.share;
      if (stretch.remainder > 0) {
        ++size.cx;
        --stretch.remainder;
      }
    }
    size.cx = ClampWidth(child, size.cx);
    if (size.cy == kDimensionStretch) size.cy = height - margin.top - margin.bottom;
    size.cy = std::max<int>(size.cy, 0);
    size.cy = std::min<int>(std::max<int>(size.cy, child->GetMinHeight()), child->GetMaxHeight());

    int y = AlignInRange(rect.top + margin.top, rect.bottom - margin.bottom, size.cy,
                         child->GetVerAlignType());
    int x = cursor + margin.left;
    child->SetPos(RECT{x, y, x + size.cx, y + size.cy});

    cursor += margin.left + size.cx + margin.right + child_margin_;
    remaining -= size.cx + margin.right + child_margin_;
    used_width += size.cx + margin.left + margin.right;
    used_height = std::max<int>(used_height, size.cy);
  }
  if (flow_count > 1) used_width += child_margin_ * (flow_count - 1);
  return SIZE{used_width, used_height};
}

SIZE HLayout::AjustSizeByChild(const std::vector<Control*>& children, SIZE available) {
  SIZE needed = {0, 0};
  int count = 0;
  for (Control* child : children) {
    if (!child->IsVisible() || child->IsFloat()) continue;
    ++count;
    RECT margin = child->GetMargin();
    SIZE size = child->EstimateSize(available);
    // A stretch child counts with its -1: it takes no room of its own in an auto box.
    needed.cx += ClampWidth(child, size.cx) + margin.left + margin.right;
    needed.cy = std::max<int>(needed.cy, margin.top + ClampHeight(child, size.cy) + margin.bottom);
  }
  if (count > 1) needed.cx += child_margin_ * (count - 1);
  needed.cx += padding_.left + padding_.right;
  needed.cy += padding_.top + padding_.bottom;
  return needed;
}

}  // namespace ui

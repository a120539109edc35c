/*
 * Lays out a row or column of children. Axis maps "along the flow" and "across it" to x or y, so
 * one body of code serves both HLayout and VLayout. ArrangeInLine works in three passes: it
 * measures the fixed and auto children, shares the leftover length among stretch children, then
 * walks a cursor along the line placing each child. LineSizeForChildren makes the measuring pass
 * alone to report what an auto-sized box needs.
 */
#include "ui/box/linear_layout.h"

#include <algorithm>

#include "ui/box/layout.h"
#include "ui/control/control.h"

namespace ui {
namespace {

// One direction of flow: which half of a size, rect or margin lies along it ("main") and which
// across it ("cross").
class Axis {
 public:
  explicit Axis(bool horizontal) : horizontal_(horizontal) {}

  LONG& Main(SIZE& size) const { return horizontal_ ? size.cx : size.cy; }
  LONG& Cross(SIZE& size) const { return horizontal_ ? size.cy : size.cx; }
  LONG MainStart(const RECT& rect) const { return horizontal_ ? rect.left : rect.top; }
  LONG MainEnd(const RECT& rect) const { return horizontal_ ? rect.right : rect.bottom; }
  LONG CrossStart(const RECT& rect) const { return horizontal_ ? rect.top : rect.left; }
  LONG CrossEnd(const RECT& rect) const { return horizontal_ ? rect.bottom : rect.right; }
  // Builds a size in x/y order from main and cross lengths: Make(10, 4) is {10, 4} horizontally
  // and {4, 10} vertically.
  SIZE Make(int main, int cross) const {
    return horizontal_ ? SIZE{main, cross} : SIZE{cross, main};
  }

  // Length along the flow, clamped by the minimum and by a maximum that is not a sentinel.
  int ClampMain(const Control* child, int length) const {
    return horizontal_ ? ClampWidth(child, length) : ClampHeight(child, length);
  }
  // Size across the flow: at least 0 and the minimum; the maximum applies whatever its sign.
  int ClampCross(const Control* child, int size) const {
    int min = horizontal_ ? child->GetMinHeight() : child->GetMinWidth();
    int max = horizontal_ ? child->GetMaxHeight() : child->GetMaxWidth();
    return std::min<int>(std::max<int>(std::max<int>(size, 0), min), max);
  }
  int CrossAlign(const Control* child) const {
    return horizontal_ ? static_cast<int>(child->GetVerAlignType())
                       : static_cast<int>(child->GetHorAlignType());
  }
  // main and cross are the top-left corner along and across the flow, and size is already in x/y
  // order.
  RECT Place(int main, int cross, SIZE size) const {
    return horizontal_ ? RECT{main, cross, main + size.cx, cross + size.cy}
                       : RECT{cross, main, cross + size.cx, main + size.cy};
  }

 private:
  bool horizontal_;
};

// Hidden children take no room, and floating ones are placed over the whole rect, so only these
// share the line.
bool InFlow(const Control* child) { return child->IsVisible() && !child->IsFloat(); }

}  // namespace

// Returns the length and breadth used by in-flow children, margins and gaps included, in x/y
// order. Padding is not added.
SIZE ArrangeInLine(const std::vector<Control*>& children, RECT rect, int child_margin,
                   bool horizontal) {
  const Axis axis(horizontal);
  SIZE rect_size = {rect.right - rect.left, rect.bottom - rect.top};
  const int length = axis.Main(rect_size);
  const int breadth = axis.Cross(rect_size);

  // Pass 1: measure what the fixed and auto children take, and count the stretch ones.
  int flow_count = 0;
  int stretch_count = 0;
  int fixed_total = 0;
  for (Control* child : children) {
    if (!InFlow(child)) continue;
    ++flow_count;
    RECT margin = child->GetMargin();
    SIZE size = child->EstimateSize(rect_size);
    int margins = axis.MainStart(margin) + axis.MainEnd(margin);
    if (axis.Main(size) == kDimensionStretch) {
      ++stretch_count;
      // A stretch child's length is not known yet, so only its margins count as taken.
      fixed_total += margins;
    } else {
      fixed_total += axis.ClampMain(child, axis.Main(size)) + margins;
    }
  }
  // Gaps go only between in-flow children: three children with a margin of 5 add 10.
  if (flow_count > 1) fixed_total += child_margin * (flow_count - 1);

  // Pass 2: share out what is left among the stretch children.
  StretchShare stretch = ComputeStretchShare(length, fixed_total, stretch_count);

  // Pass 3: place the children along a cursor.
  int cursor = axis.MainStart(rect);
  // The length still free after the children placed so far. Each child's estimate is offered this,
  // not the whole rect used in pass 1.
  int remaining = length;
  int used_length = 0;
  int used_breadth = 0;
  for (Control* child : children) {
    if (!child->IsVisible()) continue;
    if (child->IsFloat()) {
      Layout::SetFloatPos(child, rect);
      continue;
    }
    RECT margin = child->GetMargin();
    remaining -= axis.MainStart(margin);
    SIZE size = child->EstimateSize(axis.Make(remaining, breadth));
    if (axis.Main(size) == kDimensionStretch) {
      axis.Main(size) = stretch.share;
      // With length 300, fixed_total 100 and 3 stretch children, share is 66 and remainder is 2,
      // so the children get 67, 67 and 66.
      if (stretch.remainder > 0) {
        ++axis.Main(size);
        --stretch.remainder;
      }
    }
    // Clamping comes after the share, so a child's minimum or maximum can make the line end before
    // or beyond rect.
    axis.Main(size) = axis.ClampMain(child, axis.Main(size));
    if (axis.Cross(size) == kDimensionStretch) {
      // A stretch child fills the line's breadth less its own cross margins.
      axis.Cross(size) = breadth - axis.CrossStart(margin) - axis.CrossEnd(margin);
    }
    axis.Cross(size) = axis.ClampCross(child, axis.Cross(size));

    // The child is aligned across the line within the rect's cross range, less its margins.
    int cross = AlignInRange(axis.CrossStart(rect) + axis.CrossStart(margin),
                             axis.CrossEnd(rect) - axis.CrossEnd(margin), axis.Cross(size),
                             axis.CrossAlign(child));
    child->SetPos(axis.Place(cursor + axis.MainStart(margin), cross, size));

    cursor += axis.MainStart(margin) + axis.Main(size) + axis.MainEnd(margin) + child_margin;
    remaining -= axis.Main(size) + axis.MainEnd(margin) + child_margin;
    // Gaps are left out here and added once after the loop.
    used_length += axis.Main(size) + axis.MainStart(margin) + axis.MainEnd(margin);
    used_breadth = std::max<int>(used_breadth, axis.Cross(size));
  }
  if (flow_count > 1) used_length += child_margin * (flow_count - 1);
  return axis.Make(used_length, used_breadth);
}

// Returns the size an auto-sized box needs for one line. This is the sum of in-flow lengths with
// margins and gaps, and the largest cross extent with margins, plus padding.
SIZE LineSizeForChildren(const std::vector<Control*>& children, SIZE available, int child_margin,
                         RECT padding, bool horizontal) {
  const Axis axis(horizontal);
  int length = 0;
  int breadth = 0;
  int count = 0;
  for (Control* child : children) {
    if (!InFlow(child)) continue;
    ++count;
    RECT margin = child->GetMargin();
    SIZE size = child->EstimateSize(available);
    length +=
        axis.ClampMain(child, axis.Main(size)) + axis.MainStart(margin) + axis.MainEnd(margin);
    // Across the flow this uses ClampHeight or ClampWidth, whose maximum applies only when it is
    // not negative, unlike ClampCross during placement.
    int cross = horizontal ? ClampHeight(child, size.cy) : ClampWidth(child, size.cx);
    breadth = std::max<int>(breadth, axis.CrossStart(margin) + cross + axis.CrossEnd(margin));
  }
  if (count > 1) length += child_margin * (count - 1);
  SIZE needed = axis.Make(length, breadth);
  needed.cx += padding.left + padding.right;
  needed.cy += padding.top + padding.bottom;
  return needed;
}

}  // namespace ui

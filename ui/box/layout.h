#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace ui {

class Box;
class Control;

// How the free length of a row (or column) is shared by its stretch children: each gets share,
// and the first `remainder` of them one pixel more.
struct StretchShare {
  int share = 0;
  int remainder = 0;
};

// Shares length - fixed_total among stretch_count children. Without stretch children nothing is
// shared; an overfull row gives each stretch child 0.
StretchShare ComputeStretchShare(int length, int fixed_total, int stretch_count);

// Start of an item of size placed in [start, end) by align (0 start, 1 centre, 2 end). The
// centre rounds toward the start: an odd leftover puts the item one pixel nearer the start.
int AlignInRange(int start, int end, int size, int align);

// Places a box's children. The base layout lets children overlap, each placed inside the box by
// its own size, margin and alignment. The arithmetic needs no window or render context.
class Layout {
 public:
  Layout() = default;
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;
  virtual ~Layout() = default;

  void SetOwner(Box* owner) { owner_ = owner; }
  Box* GetOwner() const { return owner_; }

  // True when the attribute was the layout's (padding, childmargin, and each kind's own).
  virtual bool SetAttribute(const std::wstring& name, const std::wstring& value);
  // Places the children inside rect; returns the size they use.
  virtual SIZE ArrangeChild(const std::vector<Control*>& children, RECT rect);
  // The size an auto-sized box needs for its children (padding included).
  virtual SIZE AjustSizeByChild(const std::vector<Control*>& children, SIZE available);
  virtual RECT GetPadding() const { return padding_; }
  virtual void SetPadding(RECT padding, bool need_dpi_scale = true);
  virtual int GetChildMargin() const { return child_margin_; }
  virtual void SetChildMargin(int margin);  // scaled

  // Places one child in rect by its margin, size rules and alignment; returns its size. Layouts
  // use it for every floating child.
  static SIZE SetFloatPos(Control* control, RECT rect);

 protected:
  // Asks the owner box (if any) for a new layout pass.
  void RearrangeOwner();

  RECT padding_ = {0, 0, 0, 0};
  int child_margin_ = 0;
  Box* owner_ = nullptr;
};

// A child's width and height clamped by its minimum, and by its maximum when that is not a
// negative sentinel.
int ClampWidth(const Control* control, int width);
int ClampHeight(const Control* control, int height);

}  // namespace ui

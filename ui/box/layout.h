#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace ui {

class Box;
class Control;

// Places a box's children. The base layout lets children overlap, each placed inside the box by
// its own size, margin and alignment. The arithmetic needs no window or render context.
class Layout {
 public:
  Layout() = default;
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;
  virtual ~Layout() = default;

  void SetOwner(Box* owner) { owner_ = owner; }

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
  RECT padding_ = {0, 0, 0, 0};
  int child_margin_ = 0;
  Box* owner_ = nullptr;
};

}  // namespace ui

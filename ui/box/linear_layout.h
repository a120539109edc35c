#pragma once

#include <windows.h>

#include <vector>

namespace ui {

class Control;

// The arithmetic the horizontal and vertical layouts share, written once along the axis the
// children flow in (horizontal: left to right; otherwise top to bottom) and the axis across it.

// Places the children in rect one after another with child_margin between them. Fixed and auto
// lengths are taken as estimated; stretch children share the length that is left, the first of
// them taking the pixels that do not divide evenly. Floating children are placed over the whole
// rect and take no room. Returns the length used along the flow and the largest size across it.
SIZE ArrangeInLine(const std::vector<Control*>& children, RECT rect, int child_margin,
                   bool horizontal);

// The size a box of such a line needs: the children's lengths, margins and child margins along
// the flow, the largest child across it, plus padding. A stretch child counts with its -1.
SIZE LineSizeForChildren(const std::vector<Control*>& children, SIZE available, int child_margin,
                         RECT padding, bool horizontal);

}  // namespace ui

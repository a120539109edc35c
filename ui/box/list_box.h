#pragma once

#include "ui/box/box.h"
#include "ui/box/scrollable_box.h"
#include "ui/control/option.h"

namespace ui {

// Skins may name these containers. They arrange and scroll their items like the boxes they are
// built on; selection, virtual items, tree folding and drop-down behaviour are not part of
// this program's skins and are not implemented.

// A scrolling list of items under the layout it is given (overlapping by default).
class ListBox : public ScrollableBox {
 public:
  explicit ListBox(Layout* layout = nullptr) : ScrollableBox(layout) {}
};

// A list meant to make only its visible items; here it holds every item, one below another.
class VirtualListBox : public ListBox {
 public:
  VirtualListBox() : ListBox(new VLayout) {}
};

// A list of tree nodes, one below another.
class TreeView : public ListBox {
 public:
  TreeView() : ListBox(new VLayout) {}
};

// One selectable item of a list: an option that holds other controls.
class ListContainerElement : public OptionTemplate<Box> {};

// One node of a tree view.
class TreeNode : public ListContainerElement {};

// A box whose items lie one below another (no drop-down window).
class Combo : public Box {
 public:
  Combo() : Box(new VLayout) {}
};

}  // namespace ui

#include "ui/box/tile_layout.h"

#include <algorithm>

#include "ui/box/box.h"
#include "ui/control/control.h"
#include "ui/control/number_list.h"
#include "ui/core/dpi_manager.h"

namespace ui {

namespace {

bool InFlow(const Control* child) { return child->IsVisible() && !child->IsFloat(); }

}  // namespace

bool TileLayout::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"itemsize") {
    SetItemSize(ReadSize(value));
  } else if (name == L"columns") {
    SetColumns(ReadInt(value));
  } else {
    return Layout::SetAttribute(name, value);
  }
  return true;
}

void TileLayout::SetItemSize(SIZE size, bool need_dpi_scale) {
  if (need_dpi_scale) DpiManager::GetInstance()->ScaleSize(&size);
  if (size.cx == item_size_.cx && size.cy == item_size_.cy) return;
  item_size_ = size;
  RearrangeOwner();
}

void TileLayout::SetColumns(int columns) {
  if (columns < 1 || columns == columns_) return;
  columns_ = columns;
  RearrangeOwner();
}

int TileLayout::ColumnsFor(int width) const {
  int columns = item_size_.cx > 0 ? width / item_size_.cx : columns_;
  // A grid narrower than one item (or a box whose width is not fixed yet) still has a column.
  return std::max<int>(columns, 1);
}

SIZE TileLayout::ArrangeChild(const std::vector<Control*>& children, RECT rect) {
  const int width = rect.right - rect.left;
  const int columns = ColumnsFor(width);
  const int column_width = width / columns;
  const int extra_pixels = width % columns;  // one each to the first cells of a row
  const int half_margin = child_margin_ / 2;

  // The room a cell leaves between its edges: half the child margin on each inner side.
  auto cell_bounds = [&](int column, int cell_left, int* left, int* right) {
    int cell_width = column_width + (column < extra_pixels ? 1 : 0);
    *left = cell_left + (column > 0 ? half_margin : 0);
    *right = cell_left + cell_width - (column < columns - 1 ? half_margin : 0);
    return cell_width;
  };

  int column = 0;
  int cell_left = rect.left;
  int row_top = rect.top;
  int row_height = 0;
  int rows = 0;
  for (size_t i = 0; i < children.size(); ++i) {
    Control* child = children[i];
    if (!child->IsVisible()) continue;
    if (child->IsFloat()) {
      SetFloatPos(child, rect);
      continue;
    }

    // Pass 1, at a row's start: the row is as tall as its tallest child at its cell's width.
    if (column == 0) {
      ++rows;
      row_height = 0;
      int look_column = 0;
      int look_left = rect.left;
      for (size_t j = i; j < children.size() && look_column < columns; ++j) {
        Control* cell_child = children[j];
        if (!InFlow(cell_child)) continue;
        int left = 0, right = 0;
        look_left += cell_bounds(look_column, look_left, &left, &right);
        RECT margin = cell_child->GetMargin();
        SIZE size = cell_child->EstimateSize(
            SIZE{right - left - margin.left - margin.right, rect.bottom - row_top});
        row_height = std::max<int>(row_height,
                              ClampHeight(cell_child, size.cy) + margin.top + margin.bottom);
        ++look_column;
      }
    }

    // Pass 2: centre the child in its cell, filling it when the child stretches.
    int left = 0, right = 0;
    int cell_width = cell_bounds(column, cell_left, &left, &right);
    RECT margin = child->GetMargin();
    left += margin.left;
    right -= margin.right;
    int top = row_top + margin.top;
    int bottom = row_top + row_height - margin.bottom;
    SIZE size = child->EstimateSize(SIZE{right - left, bottom - top});
    if (size.cx == kDimensionStretch) size.cx = right - left;
    if (size.cy == kDimensionStretch) size.cy = bottom - top;
    size.cx = ClampWidth(child, size.cx);
    size.cy = ClampHeight(child, size.cy);
    int x = (left + right - size.cx) / 2;
    int y = (top + bottom - size.cy) / 2;
    child->SetPos(RECT{x, y, x + size.cx, y + size.cy});

    // Pass 3: the next cell, or the next row a child margin below this one.
    cell_left += cell_width;
    if (++column == columns) {
      column = 0;
      cell_left = rect.left;
      row_top += row_height + child_margin_;
    }
  }
  int total_height = row_top - rect.top;
  if (column == 0 && rows > 0) total_height -= child_margin_;  // no gap after the last row
  if (column != 0) total_height += row_height;
  return SIZE{width, total_height};
}

SIZE TileLayout::AjustSizeByChild(const std::vector<Control*>& children, SIZE available) {
  SIZE needed = {0, padding_.top + padding_.bottom};
  if (owner_ != nullptr) needed.cx = owner_->Control::EstimateSize(available).cx;

  int count = 0;
  const Control* first = nullptr;
  for (const Control* child : children) {
    if (!child->IsVisible()) continue;
    if (first == nullptr) first = child;
    ++count;
  }
  // An empty grid is just its padding.
  if (count == 0) return needed;

  // A stretch or auto box has no fixed width yet; it still gets one column.
  int columns = ColumnsFor(owner_ != nullptr ? owner_->GetFixedWidth() : 0);
  int rows = (count + columns - 1) / columns;
  needed.cy += rows * first->GetFixedHeight() + (rows - 1) * child_margin_;
  return needed;
}

}  // namespace ui

#pragma once

#include "ui/box/layout.h"

namespace ui {

// Places children in a grid of equal-width cells, row by row, each centred in its cell. The
// column count follows from the item width when one is set (recomputed at every arrangement),
// else from `columns`. A row is as tall as its tallest child.
class TileLayout : public Layout {
 public:
  // itemsize="cx,cy" (scaled), columns="n" (values below 1 are ignored).
  bool SetAttribute(const std::wstring& name, const std::wstring& value) override;
  SIZE ArrangeChild(const std::vector<Control*>& children, RECT rect) override;
  SIZE AjustSizeByChild(const std::vector<Control*>& children, SIZE available) override;

  SIZE GetItemSize() const { return item_size_; }
  void SetItemSize(SIZE size, bool need_dpi_scale = true);  // a change relayouts
  int GetColumns() const { return columns_; }
  void SetColumns(int columns);  // below 1 ignored

  // Columns of a grid width wide: width / item width when the item width is set, else the
  // configured count; never below 1.
  int ColumnsFor(int width) const;

 private:
  int columns_ = 1;
  SIZE item_size_ = {0, 0};
};

}  // namespace ui

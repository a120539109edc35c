#pragma once

#include <windows.h>

#include <memory>

namespace Gdiplus {
class Brush;
}

namespace ui {

// A fill: a solid ARGB colour, or a texture tiled from a bitmap.
class IBrush {
 public:
  virtual ~IBrush() = default;
  virtual std::unique_ptr<IBrush> Clone() const = 0;
  virtual DWORD GetColor() const = 0;
};

class Brush_Gdiplus : public IBrush {
 public:
  explicit Brush_Gdiplus(DWORD argb);
  // The texture is copied from the bitmap; the caller keeps the bitmap.
  explicit Brush_Gdiplus(HBITMAP bitmap);
  Brush_Gdiplus(const Brush_Gdiplus& other);
  ~Brush_Gdiplus() override;
  Brush_Gdiplus& operator=(const Brush_Gdiplus&) = delete;

  std::unique_ptr<IBrush> Clone() const override;
  DWORD GetColor() const override { return color_; }

  // Null when the texture could not be made.
  Gdiplus::Brush* GetBrush() const { return brush_.get(); }

 private:
  DWORD color_ = 0;
  std::unique_ptr<Gdiplus::Brush> brush_;
};

}  // namespace ui

#pragma once

#include <windows.h>

namespace ui {

// A 32-bit surface that a render context draws into.
class IBitmap {
 public:
  virtual ~IBitmap() = default;

  // Creates a surface of the given size; flip_height stores the rows top-down.
  virtual bool Init(HDC dc, int width, int height, bool flip_height) = 0;
  virtual void Clear() = 0;
  // Gives up ownership of the bitmap handle; the object is empty afterwards.
  virtual HBITMAP DetachBitmap() = 0;
  virtual HBITMAP GetBitmap() const = 0;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  // Row-major BGRA pixels; see IsTopDown() for the row order.
  virtual void* GetBits() const = 0;
  virtual bool IsTopDown() const = 0;
};

// A DIB section of 32 bits per pixel (BI_RGB, blue in the lowest byte, alpha in the highest).
class GdiBitmap : public IBitmap {
 public:
  GdiBitmap() = default;
  ~GdiBitmap() override;
  GdiBitmap(const GdiBitmap&) = delete;
  GdiBitmap& operator=(const GdiBitmap&) = delete;

  bool Init(HDC dc, int width, int height, bool flip_height) override;
  void Clear() override;
  HBITMAP DetachBitmap() override;
  HBITMAP GetBitmap() const override { return bitmap_; }
  int GetWidth() const override { return width_; }
  int GetHeight() const override { return height_; }
  void* GetBits() const override { return bits_; }
  bool IsTopDown() const override { return top_down_; }

  // The pixel at (x, y) counted from the top-left corner whatever the row order; 0 outside.
  DWORD GetPixel(int x, int y) const;

  // Creates a bare DIB section; bits_out receives the pixel pointer. Null on failure.
  static HBITMAP CreateDibSection(HDC dc, int width, int height, bool flip_height, void** bits_out);

 private:
  HBITMAP bitmap_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  void* bits_ = nullptr;
  bool top_down_ = false;
};

}  // namespace ui

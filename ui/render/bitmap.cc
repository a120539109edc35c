/*
 * Owns one 32-bit DIB section: Init builds it through CreateDibSection and records size, pixel
 * pointer and row order, which GetPixel uses to map top-left coordinates onto the stored rows.
 * Clear deletes the handle and resets every field, and DetachBitmap hands the handle to the caller
 * first.
 */
#include "ui/render/bitmap.h"

namespace ui {

GdiBitmap::~GdiBitmap() { Clear(); }

HBITMAP GdiBitmap::CreateDibSection(HDC dc, int width, int height, bool flip_height,
                                    void** bits_out) {
  *bits_out = nullptr;
  if (width <= 0 || height <= 0) return nullptr;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height asks for top-down rows, the order GDI+ and screen copies read naturally.
  info.bmiHeader.biHeight = flip_height ? -height : height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // Four bytes per pixel with no row padding, so a 10x5 surface needs 200 bytes.
  info.bmiHeader.biSizeImage = static_cast<DWORD>(width) * height * 4;
  return ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits_out, nullptr, 0);
}

bool GdiBitmap::Init(HDC dc, int width, int height, bool flip_height) {
  // The old bitmap is released first, so a failed Init leaves the object empty.
  Clear();
  void* bits = nullptr;
  HBITMAP bitmap = CreateDibSection(dc, width, height, flip_height, &bits);
  if (!bitmap) return false;
  bitmap_ = bitmap;
  bits_ = bits;
  width_ = width;
  height_ = height;
  top_down_ = flip_height;
  return true;
}

void GdiBitmap::Clear() {
  if (bitmap_) ::DeleteObject(bitmap_);
  bitmap_ = nullptr;
  bits_ = nullptr;
  width_ = 0;
  height_ = 0;
  top_down_ = false;
}

HBITMAP GdiBitmap::DetachBitmap() {
  HBITMAP bitmap = bitmap_;
  bitmap_ = nullptr;  // so Clear() does not delete what the caller now owns
  // Clear still resets the pixel pointer, size and row order.
  Clear();
  return bitmap;
}

DWORD GdiBitmap::GetPixel(int x, int y) const {
  if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  // Bottom-up storage keeps the last row first: with height 5, y 0 reads stored row 4.
  int row = top_down_ ? y : height_ - 1 - y;
  return static_cast<const DWORD*>(bits_)[row * width_ + x];
}

}  // namespace ui

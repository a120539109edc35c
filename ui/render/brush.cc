#include "ui/render/brush.h"

#include <gdiplus.h>

#include <vector>

namespace ui {

namespace {

// A copy of a 32-bit bitmap's pixels, top row first, as a premultiplied GDI+ bitmap over
// pixels; null for any other bitmap. GDI+'s own HBITMAP conversion drops the alpha channel,
// which would paint every transparent pixel of an image black.
std::unique_ptr<Gdiplus::Bitmap> CopyArgbBitmap(HBITMAP bitmap, std::vector<DWORD>* pixels) {
  BITMAP info = {};
  if (!::GetObjectW(bitmap, sizeof(info), &info) || info.bmBitsPixel != 32 ||
      info.bmWidth <= 0 || info.bmHeight <= 0) {
    return nullptr;
  }
  BITMAPINFO request = {};
  request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  request.bmiHeader.biWidth = info.bmWidth;
  request.bmiHeader.biHeight = -info.bmHeight;  // top-down, whatever the source's order
  request.bmiHeader.biPlanes = 1;
  request.bmiHeader.biBitCount = 32;
  request.bmiHeader.biCompression = BI_RGB;
  pixels->resize(static_cast<size_t>(info.bmWidth) * info.bmHeight);
  HDC screen = ::GetDC(nullptr);
  int lines = ::GetDIBits(screen, bitmap, 0, info.bmHeight, pixels->data(), &request,
                          DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  if (lines != info.bmHeight) return nullptr;
  return std::make_unique<Gdiplus::Bitmap>(info.bmWidth, info.bmHeight, info.bmWidth * 4,
                                           PixelFormat32bppPARGB,
                                           reinterpret_cast<BYTE*>(pixels->data()));
}

}  // namespace

Brush_Gdiplus::Brush_Gdiplus(DWORD argb)
    : color_(argb), brush_(new Gdiplus::SolidBrush(Gdiplus::Color(argb))) {}

Brush_Gdiplus::Brush_Gdiplus(HBITMAP bitmap) {
  std::vector<DWORD> pixels;
  std::unique_ptr<Gdiplus::Bitmap> image = CopyArgbBitmap(bitmap, &pixels);
  if (!image) image = std::make_unique<Gdiplus::Bitmap>(bitmap, nullptr);
  if (image->GetLastStatus() != Gdiplus::Ok) return;
  // The brush keeps a copy of the image, so the pixels may go.
  auto texture = std::make_unique<Gdiplus::TextureBrush>(image.get());
  if (texture->GetLastStatus() == Gdiplus::Ok) brush_ = std::move(texture);
}

Brush_Gdiplus::Brush_Gdiplus(const Brush_Gdiplus& other)
    : color_(other.color_), brush_(other.brush_ ? other.brush_->Clone() : nullptr) {}

Brush_Gdiplus::~Brush_Gdiplus() = default;

std::unique_ptr<IBrush> Brush_Gdiplus::Clone() const {
  return std::make_unique<Brush_Gdiplus>(*this);
}

}  // namespace ui

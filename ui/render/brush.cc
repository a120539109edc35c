#include "ui/render/brush.h"

#include <gdiplus.h>

namespace ui {

Brush_Gdiplus::Brush_Gdiplus(DWORD argb)
    : color_(argb), brush_(new Gdiplus::SolidBrush(Gdiplus::Color(argb))) {}

Brush_Gdiplus::Brush_Gdiplus(HBITMAP bitmap) {
  Gdiplus::Bitmap image(bitmap, nullptr);
  if (image.GetLastStatus() != Gdiplus::Ok) return;
  auto texture = std::make_unique<Gdiplus::TextureBrush>(&image);
  if (texture->GetLastStatus() == Gdiplus::Ok) brush_ = std::move(texture);
}

Brush_Gdiplus::Brush_Gdiplus(const Brush_Gdiplus& other)
    : color_(other.color_), brush_(other.brush_ ? other.brush_->Clone() : nullptr) {}

Brush_Gdiplus::~Brush_Gdiplus() = default;

std::unique_ptr<IBrush> Brush_Gdiplus::Clone() const {
  return std::make_unique<Brush_Gdiplus>(*this);
}

}  // namespace ui

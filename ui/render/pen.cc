/*
 * Keeps an owned GDI+ pen in step with the IPen settings. The colour and dash style are cached
 * beside it so the getters need not query GDI+, and GetWidth truncates the pen's REAL width to an
 * int.
 */
#include "ui/render/pen.h"

#include <gdiplus.h>

namespace ui {

Pen_GdiPlus::Pen_GdiPlus(DWORD argb, int width)
    : color_(argb),
      pen_(new Gdiplus::Pen(Gdiplus::Color(argb), static_cast<Gdiplus::REAL>(width))) {}

// Copies the cached fields and clones the GDI+ pen, so the copy is independent of the original.
Pen_GdiPlus::Pen_GdiPlus(const Pen_GdiPlus& other)
    : color_(other.color_), dash_style_(other.dash_style_), pen_(other.pen_->Clone()) {}

Pen_GdiPlus::~Pen_GdiPlus() = default;

std::unique_ptr<IPen> Pen_GdiPlus::Clone() const { return std::make_unique<Pen_GdiPlus>(*this); }

void Pen_GdiPlus::SetWidth(int width) { pen_->SetWidth(static_cast<Gdiplus::REAL>(width)); }

int Pen_GdiPlus::GetWidth() const { return static_cast<int>(pen_->GetWidth()); }

void Pen_GdiPlus::SetColor(DWORD argb) {
  color_ = argb;
  pen_->SetColor(Gdiplus::Color(argb));
}

void Pen_GdiPlus::SetDashStyle(DashStyle style) {
  // A value from outside the enumeration would index past the table: draw it solid.
  if (style < kDashStyleSolid || style > kDashStyleDashDot) style = kDashStyleSolid;
  dash_style_ = style;
  // This table is indexed by the enum value, so its order must match DashStyle from solid to
  // dash-dot.
  static const Gdiplus::DashStyle kStyles[] = {Gdiplus::DashStyleSolid, Gdiplus::DashStyleDash,
                                               Gdiplus::DashStyleDot, Gdiplus::DashStyleDashDot};
  pen_->SetDashStyle(kStyles[style]);
}

}  // namespace ui

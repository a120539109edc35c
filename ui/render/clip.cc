#include "ui/render/clip.h"

#include "ui/render/render_context.h"

namespace ui {

RECT GdiClip::ToDevice(HDC dc, const RECT& rect) {
  // Regions are always in device units, while callers think in the shifted window origin.
  POINT origin = {};
  ::GetWindowOrgEx(dc, &origin);
  RECT device = rect;
  ::OffsetRect(&device, -origin.x, -origin.y);
  return device;
}

void GdiClip::IntersectWith(HDC dc, HRGN region) {
  ::SaveDC(dc);
  if (region) {
    ::ExtSelectClipRgn(dc, region, RGN_AND);
    ::DeleteObject(region);
  }
}

void GdiClip::CreateClip(HDC dc, const RECT& rect) {
  RECT device = ToDevice(dc, rect);
  IntersectWith(dc, ::CreateRectRgnIndirect(&device));
}

void GdiClip::CreateRoundClip(HDC dc, const RECT& rect, int width, int height) {
  RECT device = ToDevice(dc, rect);
  // A rounded-rectangle region excludes its right and bottom edges; one more pixel keeps the
  // clip as wide as the rectangular one.
  IntersectWith(dc, ::CreateRoundRectRgn(device.left, device.top, device.right + 1,
                                         device.bottom + 1, width, height));
}

void GdiClip::ClearClip(HDC dc) { ::RestoreDC(dc, -1); }

AutoClip::AutoClip(IRenderContext* context, const RECT& rect, bool clip)
    : context_(context), clip_(clip && context) {
  if (clip_) context_->SetClip(rect);
}

AutoClip::AutoClip(IRenderContext* context, const RECT& rect, int round_width,
                   int round_height, bool clip)
    : context_(context), clip_(clip && context) {
  if (clip_) context_->SetRoundClip(rect, round_width, round_height);
}

AutoClip::~AutoClip() {
  if (clip_) context_->ClearClip();
}

}  // namespace ui

#include "ui/render/render_context.h"

#include <gdiplus.h>

#include <algorithm>

#include "ui/core/dpi_manager.h"
#include "ui/core/global_manager.h"

namespace ui {

namespace {

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

bool Meets(const RECT& a, const RECT& b) {
  RECT overlap;
  return ::IntersectRect(&overlap, &a, &b) != FALSE;
}

Gdiplus::Rect ToGdiplusRect(const RECT& rect) {
  return Gdiplus::Rect(rect.left, rect.top, Width(rect), Height(rect));
}

Gdiplus::Color ToColor(DWORD argb) { return Gdiplus::Color(static_cast<Gdiplus::ARGB>(argb)); }

// The face whose glyphs sit one pixel high when centred vertically.
const wchar_t kNSimSunFace[] = L"\x65b0\x5b8b\x4f53";  // 新宋体
// Sample whose height is the line height of a single line of text.
const wchar_t kLineSample[] = L"\x6d4b\x8bd5";  // 测试

}  // namespace

RenderContext_GdiPlus::RenderContext_GdiPlus() {
  HDC screen = ::GetDC(nullptr);
  dc_ = ::CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen);
}

RenderContext_GdiPlus::~RenderContext_GdiPlus() {
  Clear();
  if (dc_) ::DeleteDC(dc_);
}

bool RenderContext_GdiPlus::Resize(int width, int height, bool flip_height) {
  if (width == GetWidth() && height == GetHeight()) return bitmap_ != nullptr;
  Clear();
  auto bitmap = std::make_unique<GdiBitmap>();
  if (!bitmap->Init(dc_, width, height, flip_height)) return false;
  bitmap_ = std::move(bitmap);
  old_bitmap_ = static_cast<HBITMAP>(::SelectObject(dc_, bitmap_->GetBitmap()));
  return true;
}

void RenderContext_GdiPlus::Clear() { DetachBitmap(); }

std::unique_ptr<IBitmap> RenderContext_GdiPlus::DetachBitmap() {
  // A bitmap still selected into a device context cannot be deleted or used elsewhere.
  if (old_bitmap_) ::SelectObject(dc_, old_bitmap_);
  old_bitmap_ = nullptr;
  return std::move(bitmap_);
}

BYTE* RenderContext_GdiPlus::GetBits() {
  return bitmap_ ? static_cast<BYTE*>(bitmap_->GetBits()) : nullptr;
}

template <typename Fn>
void RenderContext_GdiPlus::ForEachPixel(const RECT& rect, Fn fn) {
  if (!bitmap_) return;
  POINT origin = GetWindowOrg();
  RECT device = rect;
  ::OffsetRect(&device, -origin.x, -origin.y);
  RECT surface = {0, 0, GetWidth(), GetHeight()};
  if (!::IntersectRect(&device, &device, &surface)) return;
  DWORD* pixels = static_cast<DWORD*>(bitmap_->GetBits());
  for (int y = device.top; y < device.bottom; ++y) {
    int row = bitmap_->IsTopDown() ? y : GetHeight() - 1 - y;
    DWORD* line = pixels + row * GetWidth();
    for (int x = device.left; x < device.right; ++x) fn(line[x]);
  }
}

void RenderContext_GdiPlus::ClearAlpha(const RECT& rect, int alpha) {
  DWORD alpha_bits = static_cast<DWORD>(alpha & 0xFF) << 24;
  ForEachPixel(rect, [alpha_bits](DWORD& pixel) {
    pixel = alpha_bits == 0 ? 0 : (pixel & 0x00FFFFFF) | alpha_bits;
  });
}

void RenderContext_GdiPlus::RestoreAlpha(const RECT& rect, const RECT& padding, int alpha) {
  RECT inner = {rect.left + padding.left, rect.top + padding.top, rect.right - padding.right,
                rect.bottom - padding.bottom};
  DWORD alpha_bits = static_cast<DWORD>(alpha & 0xFF) << 24;
  // GDI writes colour with a zero alpha byte; GDI+ and blends leave a real alpha behind.
  ForEachPixel(inner, [alpha_bits](DWORD& pixel) {
    if ((pixel & 0xFF000000) == 0) pixel |= alpha_bits;
  });
}

bool RenderContext_GdiPlus::SetRenderTransparent(bool transparent) {
  bool old = render_transparent_;
  render_transparent_ = transparent;
  return old;
}

// One saved id would be overwritten by a nested Save, and the outer Restore would then name a
// state that is already gone and leave the outer origin and clip in place.
void RenderContext_GdiPlus::Save() {
  int id = ::SaveDC(dc_);
  if (id != 0) saved_dcs_.push_back(id);
}

void RenderContext_GdiPlus::Restore() {
  if (saved_dcs_.empty()) return;
  ::RestoreDC(dc_, saved_dcs_.back());
  saved_dcs_.pop_back();
}

POINT RenderContext_GdiPlus::OffsetWindowOrg(POINT offset) {
  POINT old = {};
  ::OffsetWindowOrgEx(dc_, offset.x, offset.y, &old);
  return old;
}

POINT RenderContext_GdiPlus::SetWindowOrg(POINT origin) {
  POINT old = {};
  ::SetWindowOrgEx(dc_, origin.x, origin.y, &old);
  return old;
}

POINT RenderContext_GdiPlus::GetWindowOrg() const {
  POINT origin = {};
  ::GetWindowOrgEx(dc_, &origin);
  return origin;
}

void RenderContext_GdiPlus::SetClip(const RECT& rect) { clip_.CreateClip(dc_, rect); }

void RenderContext_GdiPlus::SetRoundClip(const RECT& rect, int width, int height) {
  clip_.CreateRoundClip(dc_, rect, width, height);
}

void RenderContext_GdiPlus::ClearClip() { clip_.ClearClip(dc_); }

bool RenderContext_GdiPlus::BitBlt(int x, int y, int cx, int cy, HDC src_dc, int x_src,
                                   int y_src, DWORD rop) {
  return ::BitBlt(dc_, x, y, cx, cy, src_dc, x_src, y_src, rop) != FALSE;
}

bool RenderContext_GdiPlus::AlphaBlend(int x, int y, int cx, int cy, HDC src_dc, int x_src,
                                       int y_src, int cx_src, int cy_src, BYTE alpha) {
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
  return ::GdiAlphaBlend(dc_, x, y, cx, cy, src_dc, x_src, y_src, cx_src, cy_src, blend) !=
         FALSE;
}

void RenderContext_GdiPlus::DrawImagePiece(HDC src_dc, bool blend, const RECT& dest,
                                           const RECT& source, BYTE fade, bool has_alpha) {
  if (Width(dest) <= 0 || Height(dest) <= 0 || Width(source) <= 0 || Height(source) <= 0) return;
  bool resized = Width(dest) != Width(source) || Height(dest) != Height(source);
  if (blend || !resized) {
    // Only an image with pixels that are not opaque blends per pixel; for the others the
    // alpha byte may carry no meaning (plain GDI drawing leaves it 0) and the fade alone applies.
    BYTE format = has_alpha ? AC_SRC_ALPHA : 0;
    BLENDFUNCTION function = {AC_SRC_OVER, 0, fade, format};
    ::GdiAlphaBlend(dc_, dest.left, dest.top, Width(dest), Height(dest), src_dc, source.left,
                    source.top, Width(source), Height(source), function);
  } else {
    ::StretchBlt(dc_, dest.left, dest.top, Width(dest), Height(dest), src_dc, source.left,
                 source.top, Width(source), Height(source), SRCCOPY);
  }
}

void RenderContext_GdiPlus::DrawTiledMiddle(HDC src_dc, bool blend, const RECT& dest,
                                            const RECT& source, BYTE fade, bool has_alpha,
                                            bool xtiled, bool ytiled) {
  // A tiled direction steps by the piece's own size and cuts the last tile (and its source) at
  // the edge; an untiled direction stretches each tile over the whole extent.
  int step_x = xtiled ? Width(source) : Width(dest);
  int step_y = ytiled ? Height(source) : Height(dest);
  if (step_x <= 0 || step_y <= 0) return;
  for (int top = dest.top; top < dest.bottom; top += step_y) {
    int height = std::min(step_y, static_cast<int>(dest.bottom - top));
    int source_height = ytiled ? height : Height(source);
    for (int left = dest.left; left < dest.right; left += step_x) {
      int width = std::min(step_x, static_cast<int>(dest.right - left));
      int source_width = xtiled ? width : Width(source);
      RECT tile = {left, top, left + width, top + height};
      RECT tile_source = {source.left, source.top, source.left + source_width,
                          source.top + source_height};
      DrawImagePiece(src_dc, blend, tile, tile_source, fade, has_alpha);
    }
  }
}

void RenderContext_GdiPlus::DrawImage(const RECT& paint_rect, HBITMAP bitmap, bool has_alpha,
                                      const RECT& dest, const RECT& source, const RECT& corners,
                                      BYTE fade, bool xtiled, bool ytiled) {
  if (!bitmap || !Meets(dest, paint_rect)) return;
  HDC src_dc = ::CreateCompatibleDC(dc_);
  HGDIOBJ old_bitmap = ::SelectObject(src_dc, bitmap);
  int old_mode = ::SetStretchBltMode(dc_, HALFTONE);
  POINT old_brush_org;
  ::SetBrushOrgEx(dc_, 0, 0, &old_brush_org);  // HALFTONE needs the brush origin reset

  // A negative inset (a broken skin) would push the middle piece outside the image and the
  // destination; it counts as no corner.
  const RECT insets = {std::max<LONG>(corners.left, 0), std::max<LONG>(corners.top, 0),
                       std::max<LONG>(corners.right, 0), std::max<LONG>(corners.bottom, 0)};
  // Corners are not stretched: on screen they take the DPI-scaled size, in the image their own.
  RECT dest_corners = insets;
  DpiManager::GetInstance()->ScaleRect(&dest_corners);
  RECT inner_dest = {dest.left + dest_corners.left, dest.top + dest_corners.top,
                     dest.right - dest_corners.right, dest.bottom - dest_corners.bottom};
  RECT inner_source = {source.left + insets.left, source.top + insets.top,
                       source.right - insets.right, source.bottom - insets.bottom};
  bool blend = render_transparent_ || has_alpha || fade < 255;

  if (Meets(inner_dest, paint_rect)) {
    if (xtiled || ytiled) {
      DrawTiledMiddle(src_dc, blend, inner_dest, inner_source, fade, has_alpha, xtiled, ytiled);
    } else {
      DrawImagePiece(src_dc, blend, inner_dest, inner_source, fade, has_alpha);
    }
  }

  struct Piece {
    bool present;
    RECT dest;
    RECT source;
  };
  const RECT& d = dest;
  const RECT& id = inner_dest;
  const RECT& s = source;
  const RECT& is = inner_source;
  bool left = insets.left > 0, top = insets.top > 0;
  bool right = insets.right > 0, bottom = insets.bottom > 0;
  const Piece pieces[] = {
      {left && top, {d.left, d.top, id.left, id.top}, {s.left, s.top, is.left, is.top}},
      {top, {id.left, d.top, id.right, id.top}, {is.left, s.top, is.right, is.top}},
      {right && top, {id.right, d.top, d.right, id.top}, {is.right, s.top, s.right, is.top}},
      {left, {d.left, id.top, id.left, id.bottom}, {s.left, is.top, is.left, is.bottom}},
      {right, {id.right, id.top, d.right, id.bottom}, {is.right, is.top, s.right, is.bottom}},
      {left && bottom, {d.left, id.bottom, id.left, d.bottom},
       {s.left, is.bottom, is.left, s.bottom}},
      {bottom, {id.left, id.bottom, id.right, d.bottom}, {is.left, is.bottom, is.right, s.bottom}},
      {right && bottom, {id.right, id.bottom, d.right, d.bottom},
       {is.right, is.bottom, s.right, s.bottom}},
  };
  for (const Piece& piece : pieces) {
    if (piece.present && Meets(piece.dest, paint_rect)) {
      DrawImagePiece(src_dc, blend, piece.dest, piece.source, fade, has_alpha);
    }
  }

  ::SetBrushOrgEx(dc_, old_brush_org.x, old_brush_org.y, nullptr);
  ::SetStretchBltMode(dc_, old_mode);
  ::SelectObject(src_dc, old_bitmap);
  ::DeleteDC(src_dc);
}

void RenderContext_GdiPlus::DrawColor(const RECT& rect, const std::wstring& color_name,
                                      BYTE alpha) {
  if (color_name.empty()) return;
  DWORD argb = GlobalManager::GetTextColor(color_name);
  if (argb != 0) DrawColor(rect, argb, alpha);  // an unknown name paints nothing
}

void RenderContext_GdiPlus::DrawColor(const RECT& rect, DWORD argb, BYTE alpha) {
  if (alpha != 255) {
    DWORD color_alpha = (argb >> 24) * alpha / 255;
    argb = (argb & 0x00FFFFFF) | (color_alpha << 24);
  }
  Gdiplus::Graphics graphics(dc_);
  Gdiplus::SolidBrush brush(ToColor(argb));
  graphics.FillRectangle(&brush, ToGdiplusRect(rect));
}

void RenderContext_GdiPlus::DrawLine(const IPen* pen, int x1, int y1, int x2, int y2) {
  if (!pen) return;
  Gdiplus::Graphics graphics(dc_);
  graphics.DrawLine(static_cast<const Pen_GdiPlus*>(pen)->GetPen(), x1, y1, x2, y2);
}

void RenderContext_GdiPlus::DrawLine(const RECT& rect, int width, DWORD argb) {
  Gdiplus::Graphics graphics(dc_);
  Gdiplus::Pen pen(ToColor(argb), static_cast<Gdiplus::REAL>(width));
  graphics.DrawLine(&pen, static_cast<INT>(rect.left), static_cast<INT>(rect.top),
                    static_cast<INT>(rect.right), static_cast<INT>(rect.bottom));
}

void RenderContext_GdiPlus::DrawBezier(const IPen* pen, int x1, int y1, int x2, int y2, int x3,
                                       int y3, int x4, int y4) {
  if (!pen) return;
  Gdiplus::Graphics graphics(dc_);
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  graphics.DrawBezier(static_cast<const Pen_GdiPlus*>(pen)->GetPen(), x1, y1, x2, y2, x3, y3, x4,
                      y4);
}

void RenderContext_GdiPlus::DrawRect(const RECT& rect, int width, DWORD argb) {
  Gdiplus::Graphics graphics(dc_);
  Gdiplus::Pen pen(ToColor(argb), static_cast<Gdiplus::REAL>(width));
  graphics.DrawRectangle(&pen, ToGdiplusRect(rect));
}

void RenderContext_GdiPlus::DrawEllipse(const RECT& rect, int width, DWORD argb) {
  Gdiplus::Graphics graphics(dc_);
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  Gdiplus::Pen pen(ToColor(argb), static_cast<Gdiplus::REAL>(width));
  graphics.DrawEllipse(&pen, ToGdiplusRect(rect));
}

void RenderContext_GdiPlus::FillEllipse(const RECT& rect, DWORD argb) {
  Gdiplus::Graphics graphics(dc_);
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  Gdiplus::SolidBrush brush(ToColor(argb));
  graphics.FillEllipse(&brush, ToGdiplusRect(rect));
}

void RenderContext_GdiPlus::DrawPath(const IPath* path, const IPen* pen) {
  if (!path || !pen) return;
  Gdiplus::Graphics graphics(dc_);
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  graphics.DrawPath(static_cast<const Pen_GdiPlus*>(pen)->GetPen(),
                    static_cast<const Path_Gdiplus*>(path)->GetPath());
}

void RenderContext_GdiPlus::FillPath(const IPath* path, const IBrush* brush) {
  if (!path || !brush) return;
  Gdiplus::Brush* gdiplus_brush = static_cast<const Brush_Gdiplus*>(brush)->GetBrush();
  if (!gdiplus_brush) return;
  Gdiplus::Graphics graphics(dc_);
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  graphics.FillPath(gdiplus_brush, static_cast<const Path_Gdiplus*>(path)->GetPath());
}

namespace {

// The string format that stands for a set of DT_* flags.
void SetUpStringFormat(UINT style, bool line_limit, Gdiplus::StringFormat* format) {
  INT flags = 0;
  if (style & DT_NOCLIP) flags |= Gdiplus::StringFormatFlagsNoClip;
  if (style & DT_SINGLELINE) flags |= Gdiplus::StringFormatFlagsNoWrap;
  if (line_limit) flags |= Gdiplus::StringFormatFlagsLineLimit;
  format->SetFormatFlags(flags);
  if (style & DT_END_ELLIPSIS) format->SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);

  if (style & DT_CENTER) {
    format->SetAlignment(Gdiplus::StringAlignmentCenter);
  } else if (style & DT_RIGHT) {
    format->SetAlignment(Gdiplus::StringAlignmentFar);
  } else {
    format->SetAlignment(Gdiplus::StringAlignmentNear);
  }
  if (style & DT_VCENTER) {
    format->SetLineAlignment(Gdiplus::StringAlignmentCenter);
  } else if (style & DT_BOTTOM) {
    format->SetLineAlignment(Gdiplus::StringAlignmentFar);
  } else {
    format->SetLineAlignment(Gdiplus::StringAlignmentNear);
  }
}

// The global font with that index, or null.
const FontInfo* FindFont(int font_index) {
  return font_index >= 0 ? GlobalManager::GetFont(static_cast<size_t>(font_index)) : nullptr;
}

// The GDI+ font of a global font, or of the device context's font without one. Built from the
// wide LOGFONT: the HFONT constructor goes through the ANSI LOGFONT, which loses every face
// name outside the ANSI code page (all the Chinese faces on a non-Chinese system) and falls back
// to a font without CJK glyphs.
std::unique_ptr<Gdiplus::Font> MakeFont(HDC dc, const FontInfo* font) {
  HFONT handle = font && font->font_handle ? font->font_handle
                                           : static_cast<HFONT>(::GetCurrentObject(dc, OBJ_FONT));
  LOGFONTW log_font = {};
  if (!handle || ::GetObjectW(handle, sizeof(log_font), &log_font) == 0) {
    return std::make_unique<Gdiplus::Font>(dc);
  }
  return std::make_unique<Gdiplus::Font>(dc, &log_font);
}

}  // namespace

void RenderContext_GdiPlus::DrawText(const RECT& rect, const std::wstring& text, DWORD argb,
                                     int font_index, UINT style, BYTE alpha, bool line_limit) {
  if (text.empty()) return;
  const FontInfo* font_info = FindFont(font_index);
  Gdiplus::Graphics graphics(dc_);
  std::unique_ptr<Gdiplus::Font> font = MakeFont(dc_, font_info);

  // Fully opaque text would be drawn with ClearType, whose colour fringes look wrong once the
  // surface is blended into a layered window; one step below opaque keeps grey-scale smoothing.
  int text_alpha = static_cast<int>((argb >> 24) / 255.0 * alpha);
  if (text_alpha == 255) text_alpha = 254;
  DWORD brush_argb = (argb & 0x00FFFFFF) | (static_cast<DWORD>(text_alpha) << 24);
  Gdiplus::SolidBrush brush(ToColor(brush_argb));

  Gdiplus::StringFormat format(Gdiplus::StringFormat::GenericTypographic());
  SetUpStringFormat(style, line_limit, &format);

  Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(rect.left),
                        static_cast<Gdiplus::REAL>(rect.top),
                        static_cast<Gdiplus::REAL>(Width(rect)),
                        static_cast<Gdiplus::REAL>(Height(rect)));
  if ((style & DT_VCENTER) && font_info && font_info->font_name == kNSimSunFace &&
      Height(rect) >= font_info->font_size + 2) {
    layout.Y += 1;  // this face's glyphs sit one pixel high when centred
  }
  // Text is cut at its box unless asked not to be; some GDI+ versions let the last line
  // overhang it, so the clip is set explicitly.
  if (!(style & DT_NOCLIP)) graphics.SetClip(layout, Gdiplus::CombineModeIntersect);
  graphics.DrawString(text.c_str(), static_cast<INT>(text.size()), font.get(), layout,
                      &format, &brush);
}

RECT RenderContext_GdiPlus::MeasureText(const std::wstring& text, int font_index, UINT style,
                                        int width) {
  const FontInfo* font_info = FindFont(font_index);
  Gdiplus::Graphics graphics(dc_);
  std::unique_ptr<Gdiplus::Font> font = MakeFont(dc_, font_info);
  Gdiplus::StringFormat format(Gdiplus::StringFormat::GenericTypographic());
  SetUpStringFormat(style, false, &format);

  Gdiplus::RectF bounds;
  if (width == -1) {
    graphics.MeasureString(text.c_str(), static_cast<INT>(text.size()), font.get(),
                           Gdiplus::PointF(0, 0), &format, &bounds);
  } else {
    // A zero extent leaves that direction unlimited. A single line is as high as a sample of
    // the font's own (CJK) glyphs, so that lines of different text line up.
    Gdiplus::REAL height = 0;
    if (style & DT_SINGLELINE) {
      Gdiplus::RectF sample;
      graphics.MeasureString(kLineSample, -1, font.get(), Gdiplus::PointF(0, 0), &format, &sample);
      height = sample.Height;
    }
    Gdiplus::RectF layout(0, 0, static_cast<Gdiplus::REAL>(width), height);
    graphics.MeasureString(text.c_str(), static_cast<INT>(text.size()), font.get(), layout, &format,
                           &bounds);
  }
  RECT result;
  result.left = static_cast<LONG>(bounds.X);
  result.top = static_cast<LONG>(bounds.Y);
  result.right = static_cast<LONG>(bounds.X + bounds.Width + 1);
  result.bottom = static_cast<LONG>(bounds.Y + bounds.Height + 1);
  return result;
}

}  // namespace ui

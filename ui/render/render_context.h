#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/render/bitmap.h"
#include "ui/render/brush.h"
#include "ui/render/clip.h"
#include "ui/render/path.h"
#include "ui/render/pen.h"

namespace ui {

// The drawing surface of windows and controls. Rectangles are in logical coordinates: the
// window origin (scroll and render offsets) is subtracted before anything reaches the pixels.
class IRenderContext {
 public:
  virtual ~IRenderContext() = default;

  virtual HDC GetDC() = 0;
  // Recreates the surface when the size changes; returns whether a surface exists.
  virtual bool Resize(int width, int height, bool flip_height = true) = 0;

  // Surface housekeeping and access.
  virtual HBITMAP GetBitmap() = 0;
  virtual void Clear() = 0;
  virtual std::unique_ptr<IBitmap> DetachBitmap() = 0;
  virtual BYTE* GetBits() = 0;
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  // Sets the alpha byte of every pixel in rect (alpha 0 also clears the colour).
  virtual void ClearAlpha(const RECT& rect, int alpha = 0) = 0;
  // Gives pixels whose alpha plain GDI drawing zeroed the given alpha, inside rect minus padding.
  virtual void RestoreAlpha(const RECT& rect, const RECT& padding, int alpha = 255) = 0;

  virtual bool IsRenderTransparent() const = 0;
  virtual bool SetRenderTransparent(bool transparent) = 0;

  // Saves the device context's state (origin, clip); each Restore returns to the state of
  // the latest Save not yet restored, so pairs nest.
  virtual void Save() = 0;
  virtual void Restore() = 0;

  virtual POINT OffsetWindowOrg(POINT offset) = 0;
  virtual POINT SetWindowOrg(POINT origin) = 0;
  virtual POINT GetWindowOrg() const = 0;

  virtual void SetClip(const RECT& rect) = 0;
  virtual void SetRoundClip(const RECT& rect, int width, int height) = 0;
  virtual void ClearClip() = 0;

  virtual bool BitBlt(int x, int y, int cx, int cy, HDC src_dc, int x_src = 0, int y_src = 0,
                      DWORD rop = SRCCOPY) = 0;
  virtual bool AlphaBlend(int x, int y, int cx, int cy, HDC src_dc, int x_src, int y_src,
                          int cx_src, int cy_src, BYTE alpha = 255) = 0;
  // Nine-grid drawing of source out of bitmap into dest; corners are the insets not stretched.
  // has_alpha: the bitmap holds premultiplied pixels, some not opaque, to be blended per pixel.
  virtual void DrawImage(const RECT& paint_rect, HBITMAP bitmap, bool has_alpha, const RECT& dest,
                         const RECT& source, const RECT& corners, BYTE fade = 255,
                         bool xtiled = false, bool ytiled = false) = 0;

  virtual void DrawColor(const RECT& rect, const std::wstring& color_name, BYTE alpha = 255) = 0;
  virtual void DrawColor(const RECT& rect, DWORD argb, BYTE alpha = 255) = 0;

  virtual void DrawLine(const IPen* pen, int x1, int y1, int x2, int y2) = 0;
  virtual void DrawLine(const RECT& rect, int width, DWORD argb) = 0;
  virtual void DrawBezier(const IPen* pen, int x1, int y1, int x2, int y2, int x3, int y3, int x4,
                          int y4) = 0;
  virtual void DrawRect(const RECT& rect, int width, DWORD argb) = 0;
  // style takes the DT_* flags; font_index names a global font.
  virtual void DrawText(const RECT& rect, const std::wstring& text, DWORD argb, int font_index,
                        UINT style, BYTE alpha = 255, bool line_limit = false) = 0;
  virtual void DrawEllipse(const RECT& rect, int width, DWORD argb) = 0;
  virtual void FillEllipse(const RECT& rect, DWORD argb) = 0;
  // The box the text needs, placed at (0, 0); width -1 measures without limits.
  virtual RECT MeasureText(const std::wstring& text, int font_index, UINT style,
                           int width = -1) = 0;
  virtual void DrawPath(const IPath* path, const IPen* pen) = 0;
  virtual void FillPath(const IPath* path, const IBrush* brush) = 0;
};

// An off-screen 32-bit surface in a memory device context, drawn with GDI and GDI+.
class RenderContext_GdiPlus : public IRenderContext {
 public:
  RenderContext_GdiPlus();
  ~RenderContext_GdiPlus() override;
  RenderContext_GdiPlus(const RenderContext_GdiPlus&) = delete;
  RenderContext_GdiPlus& operator=(const RenderContext_GdiPlus&) = delete;

  HDC GetDC() override { return dc_; }
  bool Resize(int width, int height, bool flip_height = true) override;

  HBITMAP GetBitmap() override { return bitmap_ ? bitmap_->GetBitmap() : nullptr; }
  void Clear() override;
  std::unique_ptr<IBitmap> DetachBitmap() override;
  BYTE* GetBits() override;
  int GetWidth() override { return bitmap_ ? bitmap_->GetWidth() : 0; }
  int GetHeight() override { return bitmap_ ? bitmap_->GetHeight() : 0; }
  void ClearAlpha(const RECT& rect, int alpha = 0) override;
  void RestoreAlpha(const RECT& rect, const RECT& padding, int alpha = 255) override;

  bool IsRenderTransparent() const override { return render_transparent_; }
  bool SetRenderTransparent(bool transparent) override;

  void Save() override;
  void Restore() override;

  POINT OffsetWindowOrg(POINT offset) override;
  POINT SetWindowOrg(POINT origin) override;
  POINT GetWindowOrg() const override;

  void SetClip(const RECT& rect) override;
  void SetRoundClip(const RECT& rect, int width, int height) override;
  void ClearClip() override;

  bool BitBlt(int x, int y, int cx, int cy, HDC src_dc, int x_src = 0, int y_src = 0,
              DWORD rop = SRCCOPY) override;
  bool AlphaBlend(int x, int y, int cx, int cy, HDC src_dc, int x_src, int y_src, int cx_src,
                  int cy_src, BYTE alpha = 255) override;
  void DrawImage(const RECT& paint_rect, HBITMAP bitmap, bool has_alpha, const RECT& dest,
                 const RECT& source, const RECT& corners, BYTE fade = 255, bool xtiled = false,
                 bool ytiled = false) override;

  void DrawColor(const RECT& rect, const std::wstring& color_name, BYTE alpha = 255) override;
  void DrawColor(const RECT& rect, DWORD argb, BYTE alpha = 255) override;

  void DrawLine(const IPen* pen, int x1, int y1, int x2, int y2) override;
  void DrawLine(const RECT& rect, int width, DWORD argb) override;
  void DrawBezier(const IPen* pen, int x1, int y1, int x2, int y2, int x3, int y3, int x4,
                  int y4) override;
  void DrawRect(const RECT& rect, int width, DWORD argb) override;
  void DrawText(const RECT& rect, const std::wstring& text, DWORD argb, int font_index,
                UINT style, BYTE alpha = 255, bool line_limit = false) override;
  void DrawEllipse(const RECT& rect, int width, DWORD argb) override;
  void FillEllipse(const RECT& rect, DWORD argb) override;
  RECT MeasureText(const std::wstring& text, int font_index, UINT style, int width = -1) override;
  void DrawPath(const IPath* path, const IPen* pen) override;
  void FillPath(const IPath* path, const IBrush* brush) override;

 private:
  // Copies one nine-grid piece, blending or stretching as the image and the context require.
  void DrawImagePiece(HDC src_dc, bool blend, const RECT& dest, const RECT& source, BYTE fade,
                      bool has_alpha);
  void DrawTiledMiddle(HDC src_dc, bool blend, const RECT& dest, const RECT& source, BYTE fade,
                       bool has_alpha, bool xtiled, bool ytiled);
  // Applies fn to every pixel of rect (logical coordinates) that lies on the surface.
  template <typename Fn>
  void ForEachPixel(const RECT& rect, Fn fn);

  HDC dc_ = nullptr;
  std::unique_ptr<GdiBitmap> bitmap_;
  HBITMAP old_bitmap_ = nullptr;
  std::vector<int> saved_dcs_;  // ids of the states saved by Save, latest last
  bool render_transparent_ = false;
  GdiClip clip_;
};

}  // namespace ui

#pragma once

#include <windows.h>

namespace ui {

class IRenderContext;

// Restricts drawing on a device context. A clip saves the context's state before narrowing the
// region, and clearing restores that state, so clips nest in save/restore order.
class IClip {
 public:
  virtual ~IClip() = default;
  virtual void CreateClip(HDC dc, const RECT& rect) = 0;
  virtual void CreateRoundClip(HDC dc, const RECT& rect, int width, int height) = 0;
  virtual void ClearClip(HDC dc) = 0;
};

class GdiClip : public IClip {
 public:
  // rect is in logical coordinates; the region is built in device coordinates.
  void CreateClip(HDC dc, const RECT& rect) override;
  void CreateRoundClip(HDC dc, const RECT& rect, int width, int height) override;
  void ClearClip(HDC dc) override;

 private:
  static RECT ToDevice(HDC dc, const RECT& rect);
  static void IntersectWith(HDC dc, HRGN region);
};

// Sets a clip on construction and removes it on destruction; does nothing when clip is false.
class AutoClip {
 public:
  AutoClip(IRenderContext* context, const RECT& rect, bool clip = true);
  AutoClip(IRenderContext* context, const RECT& rect, int round_width, int round_height,
           bool clip = true);
  ~AutoClip();
  AutoClip(const AutoClip&) = delete;
  AutoClip& operator=(const AutoClip&) = delete;

 private:
  IRenderContext* context_;
  bool clip_;
};

}  // namespace ui

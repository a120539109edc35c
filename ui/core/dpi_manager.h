#pragma once

#include <windows.h>

namespace ui {

// The process's DPI scale. Every size read from a skin goes through ScaleInt/ScaleRect once,
// when it is read. Used from the UI thread only.
class DpiManager {
 public:
  static DpiManager* GetInstance();

  // The DPI that picks the skin folder at start-up: GetDpiForSystem on Windows 8 and later when
  // user32 exports it (else 96), LOGPIXELSX of the screen on earlier systems.
  static UINT GetSystemDpi();
  // DPI of the monitor (effective DPI on Windows 8 and later, else the screen's logical
  // pixels per inch); 96 when the query fails.
  static UINT GetMonitorDpi(HMONITOR monitor);

  // Asks the system to treat the process as DPI-aware (per-monitor where available, else
  // system-wide) unless adaptation is already on, then takes the scale from the DPI of the
  // monitor that holds the point (1,1). Returns whether adaptation is on.
  bool InitDpiAwareness();

  bool IsAdaptDpi() const { return adapt_dpi_; }
  void SetAdaptDpi(bool adapt) { adapt_dpi_ = adapt; }
  // Scale in percent (100 at 96 DPI).
  UINT GetScale() const { return scale_; }
  void SetScale(UINT percent) { scale_ = percent; }
  // Sets the scale from a DPI value: dpi * 100 / 96, rounded.
  void SetScaleFromDpi(UINT dpi);

  int ScaleInt(int value) const;
  // Scales width and height, then left and top, and rebuilds right and bottom from them, so the
  // size never drifts by rounding the two edges separately.
  void ScaleRect(RECT* rect) const;
  void ScaleSize(SIZE* size) const;

 private:
  DpiManager() = default;

  bool adapt_dpi_ = false;
  UINT scale_ = 100;
};

}  // namespace ui

/*
 * Reads system and monitor DPI and keeps the one scale the skin's sizes go through. Newer user32
 * entry points are looked up by name at run time, and a null result is treated as absent, falling
 * back to 96 or to the screen's LOGPIXELSX. Until InitDpiAwareness or SetAdaptDpi turns adaptation
 * on, ScaleInt and the methods built on it return values unchanged.
 */
#include "ui/core/dpi_manager.h"

#include "ui/core/os_version.h"

namespace ui {
namespace {

constexpr UINT kDefaultDpi = 96;

template <typename Function>
Function User32Function(const char* name) {
  return GetSystemFunction<Function>(L"user32.dll", name);
}

UINT ScreenLogPixels() {
  HDC screen = GetDC(nullptr);
  // No screen DC, or a zero or negative LOGPIXELSX below, gives 96.
  if (screen == nullptr) return kDefaultDpi;
  int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

}  // namespace

DpiManager* DpiManager::GetInstance() {
  static DpiManager instance;
  return &instance;
}

UINT DpiManager::GetSystemDpi() {
  if (!IsWindows8OrLater()) return ScreenLogPixels();
  using GetDpiForSystemFunc = UINT(WINAPI*)();
  auto get_dpi_for_system = User32Function<GetDpiForSystemFunc>("GetDpiForSystem");
  return get_dpi_for_system != nullptr ? get_dpi_for_system() : kDefaultDpi;
}

UINT DpiManager::GetMonitorDpi(HMONITOR monitor) {
  if (IsWindows8OrLater()) {
    // 0 is the effective DPI, the one the system scales by.
    using GetDpiForMonitorFunc = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    auto get_dpi_for_monitor =
        User32Function<GetDpiForMonitorFunc>("GetDpiForMonitorInternal");
    UINT dpi_x = 0, dpi_y = 0;
    if (get_dpi_for_monitor != nullptr && monitor != nullptr &&
        SUCCEEDED(get_dpi_for_monitor(monitor, 0, &dpi_x, &dpi_y)) && dpi_x != 0) {
      return dpi_x;
    }
    // The function exists but the monitor was null or the call failed or gave 0: 96, not the
    // screen value.
    if (get_dpi_for_monitor != nullptr) return kDefaultDpi;
  }
  return ScreenLogPixels();
}

// Per-monitor awareness where the system offers it, else system-wide awareness; before Vista
// there is no scaling by the system, so the skin is always scaled by us.
bool DpiManager::InitDpiAwareness() {
  if (!adapt_dpi_) {
    if (IsWindowsVistaOrLater()) {
      using SetAwarenessInternalFunc = BOOL(WINAPI*)(int);
      using SetDpiAwareFunc = BOOL(WINAPI*)();
      auto set_awareness = User32Function<SetAwarenessInternalFunc>("SetProcessDpiAwarenessInternal");
      auto set_dpi_aware = User32Function<SetDpiAwareFunc>("SetProcessDPIAware");
      // 2 is passed as given; if that call is absent or fails, the system-wide SetProcessDPIAware
      // is tried.
      bool aware = set_awareness != nullptr && set_awareness(2);
      if (!aware && set_dpi_aware != nullptr) aware = set_dpi_aware() != FALSE;
      adapt_dpi_ = aware;
    } else {
      // With no system scaling before Vista, adaptation is always on here.
      adapt_dpi_ = true;
    }
  }
  POINT origin = {1, 1};
  // MONITOR_DEFAULTTOPRIMARY makes the primary monitor answer when no monitor holds (1,1).
  UINT dpi = GetMonitorDpi(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY));
  if (adapt_dpi_) SetScaleFromDpi(dpi);
  return adapt_dpi_;
}

void DpiManager::SetScaleFromDpi(UINT dpi) {
  // MulDiv rounds: 144 DPI gives 150, 120 gives 125, 100 gives 104 (10000 / 96 = 104.17).
  scale_ = static_cast<UINT>(MulDiv(static_cast<int>(dpi), 100, 96));
}

int DpiManager::ScaleInt(int value) const {
  // At 100 percent, or without adaptation, values pass through untouched.
  if (!adapt_dpi_ || scale_ == 100) return value;
  return MulDiv(value, static_cast<int>(scale_), 100);
}

void DpiManager::ScaleRect(RECT* rect) const {
  // At 150, {1,1,2,2}: width 1 becomes 2 and left 2, so right is 4; scaling right alone would give
  // 3 and a width of 1.
  int width = ScaleInt(rect->right - rect->left);
  int height = ScaleInt(rect->bottom - rect->top);
  rect->left = ScaleInt(rect->left);
  rect->top = ScaleInt(rect->top);
  rect->right = rect->left + width;
  rect->bottom = rect->top + height;
}

void DpiManager::ScaleSize(SIZE* size) const {
  size->cx = ScaleInt(size->cx);
  size->cy = ScaleInt(size->cy);
}

}  // namespace ui

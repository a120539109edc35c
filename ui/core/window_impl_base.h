#pragma once

#include <windows.h>

#include <string>

#include "ui/core/window.h"

namespace ui {

// A borderless, self-drawn skinned window: builds its control tree from its layout file when
// the native window is created, wires the system buttons and answers the non-client messages
// itself (the skin decides what is caption, resize border and rounded corner). Deletes itself
// when its native window is gone.
class WindowImplBase : public Window {
 public:
  WindowImplBase() = default;
  ~WindowImplBase() override = default;

  std::wstring WindowClassName() const override = 0;
  UINT WindowClassStyle() const override { return CS_DBLCLKS; }
  void OnNativeWindowGone(HWND hwnd) override;
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

  virtual void OnWindowInit() {}
  virtual LONG WindowStyle() const;
  virtual std::wstring ResourceName() const { return std::wstring(); }
  virtual Control* CreateCustomControl(const std::wstring& /*class_name*/) { return nullptr; }

  // Message handlers: handled starts true; a handler that clears it lets Window handle the
  // message.
  virtual LRESULT OnCloseMessage(UINT, WPARAM, LPARAM, bool* handled) { return Unhandled(handled); }
  virtual LRESULT OnDestroy(UINT, WPARAM, LPARAM, bool* handled) { return Unhandled(handled); }
  virtual LRESULT OnNcActivate(UINT message, WPARAM wparam, LPARAM lparam, bool* handled);
  virtual LRESULT OnNcCalcSize(UINT, WPARAM, LPARAM, bool*) { return 0; }
  virtual LRESULT OnWindowPosChanging(UINT message, WPARAM wparam, LPARAM lparam, bool* handled);
  virtual LRESULT OnNcPaint(UINT, WPARAM, LPARAM, bool*) { return 0; }
  virtual LRESULT OnNcLButtonDoubleClick(UINT, WPARAM, LPARAM, bool*) { return 0; }
  virtual LRESULT OnNcHitTest(UINT message, WPARAM wparam, LPARAM lparam, bool* handled);
  virtual LRESULT OnGetMinMaxInfo(UINT message, WPARAM wparam, LPARAM lparam, bool* handled);
  virtual LRESULT OnMouseWheel(UINT, WPARAM, LPARAM, bool* handled) { return Unhandled(handled); }
  virtual LRESULT OnMouseHover(UINT, WPARAM, LPARAM, bool* handled) { return Unhandled(handled); }
  virtual LRESULT OnDpiChanged(UINT message, WPARAM wparam, LPARAM lparam, bool* handled);
  virtual LRESULT OnSize(UINT message, WPARAM wparam, LPARAM lparam, bool* handled);
  virtual LRESULT OnChar(UINT, WPARAM, LPARAM, bool* handled) { return Unhandled(handled); }
  virtual LRESULT OnSysCommand(UINT message, WPARAM wparam, LPARAM lparam, bool* handled);
  virtual LRESULT OnKeyDown(UINT, WPARAM, LPARAM, bool* handled) { return Unhandled(handled); }
  virtual LRESULT OnKillFocus(UINT, WPARAM, LPARAM, bool* handled) { return Unhandled(handled); }
  virtual LRESULT OnSetFocus(UINT, WPARAM, LPARAM, bool* handled) { return Unhandled(handled); }
  virtual LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, bool* handled) { return Unhandled(handled); }
  virtual LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, bool* handled) { return Unhandled(handled); }
  virtual LRESULT OnMouseMove(UINT, WPARAM, LPARAM, bool* handled) { return Unhandled(handled); }

  virtual void BringToFront();
  virtual void SetTitle(const std::wstring& text);
  virtual std::wstring SkinFolder() = 0;
  virtual std::wstring SkinFile() = 0;

  // The hit-test code for a point in client coordinates (what WM_NCHITTEST answers).
  LRESULT HitTest(POINT client_point);

 protected:
  static LRESULT Unhandled(bool* handled) {
    *handled = false;
    return 0;
  }
  // Builds and attaches the control tree; -1 makes window creation fail.
  LRESULT BuildContent();
  // A window whose root is sized by its content follows it after the content changed size.
  void ResizeToContent();
  void AttachSystemButtons();
  bool OnSystemButton(EventArgs* args);
  LRESULT RouteToHandler(UINT message, WPARAM wparam, LPARAM lparam, bool* handled);
};

}  // namespace ui

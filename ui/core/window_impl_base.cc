/*
 * Implements the skinned borderless window. HandleMessage answers WM_CREATE by building the
 * content; every other message goes first through a fixed table of virtual handlers, then to
 * Window's filters and input dispatch, and last to the previous window procedure. BuildContent
 * loads the layout named by SkinFolder and SkinFile, applies the root's window attributes, wraps
 * the root in the shadow and wires the close, minimise, maximise and restore buttons. The
 * non-client handlers read the skin's state (size_box_, caption_, shadow_, round_corner_, min and
 * max sizes, maximized_rect_), so hit testing, maximising and the window region follow the skin.
 * When the native window is gone, the object deletes itself.
 */
#include "ui/core/window_impl_base.h"

#include <windowsx.h>

#include <algorithm>

#include "base/string_printf.h"
#include "ui/box/box.h"
#include "ui/control/button.h"
#include "ui/control/control.h"
#include "ui/control/rich_edit.h"
#include "ui/core/dpi_manager.h"
#include "ui/core/window_builder.h"

namespace ui {
namespace {

constexpr UINT kWmDpiChanged = 0x02E0;

// Plain buttons and button boxes both count. AttachSystemButtons wires only controls that pass
// this test, and hit testing keeps them clickable inside the caption.
bool IsButton(Control* control) {
  return dynamic_cast<Button*>(control) != nullptr || dynamic_cast<ButtonBox*>(control) != nullptr;
}

// Edit fields in a caption stay clickable like buttons.
bool IsCaptionClient(Control* control) {
  return IsButton(control) || dynamic_cast<RichEdit*>(control) != nullptr;
}

}  // namespace

// Reads the current style and clears the bits that are zero in the mask, keeping all others.
// BuildContent writes the result back before it builds, and a subclass may override this.
LONG WindowImplBase::WindowStyle() const {
  return ::GetWindowLongW(hwnd_, GWL_STYLE) & 0xFF3FFFFF;
}

LRESULT WindowImplBase::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  // WM_CREATE never reaches the handler table or Window. Its result is BuildContent's, so a -1
  // makes window creation fail.
  if (message == WM_CREATE) return BuildContent();
  // handled starts true, so a table handler that returns without touching it has handled the
  // message. Handlers that defer call Unhandled.
  bool handled = true;
  LRESULT result = RouteToHandler(message, wparam, lparam, &handled);
  if (handled) return result;
  // Messages that no table handler took go to Window. Only what neither handles reaches the
  // previous window procedure.
  result = HandleWindowMessage(message, wparam, lparam, &handled);
  if (handled) return result;
  return CallOldWindowProc(message, wparam, lparam);
}

LRESULT WindowImplBase::RouteToHandler(UINT message, WPARAM wparam, LPARAM lparam,
                                       bool* handled) {
  using Handler = LRESULT (WindowImplBase::*)(UINT, WPARAM, LPARAM, bool*);
  // This is a linear search in which the first matching entry wins. Each entry calls through a
  // pointer to a virtual member, so subclass overrides take effect.
  static const struct { UINT message; Handler handler; } kHandlers[] = {
      {WM_CLOSE, &WindowImplBase::OnCloseMessage},
      {WM_DESTROY, &WindowImplBase::OnDestroy},
      {WM_NCACTIVATE, &WindowImplBase::OnNcActivate},
      {WM_NCCALCSIZE, &WindowImplBase::OnNcCalcSize},
      {WM_WINDOWPOSCHANGING, &WindowImplBase::OnWindowPosChanging},
      {WM_NCPAINT, &WindowImplBase::OnNcPaint},
      {WM_NCLBUTTONDBLCLK, &WindowImplBase::OnNcLButtonDoubleClick},
      {WM_NCHITTEST, &WindowImplBase::OnNcHitTest},
      {WM_GETMINMAXINFO, &WindowImplBase::OnGetMinMaxInfo},
      {WM_MOUSEWHEEL, &WindowImplBase::OnMouseWheel},
      {WM_MOUSEHOVER, &WindowImplBase::OnMouseHover},
      {kWmDpiChanged, &WindowImplBase::OnDpiChanged},
      {WM_SIZE, &WindowImplBase::OnSize},
      {WM_CHAR, &WindowImplBase::OnChar},
      {WM_SYSCOMMAND, &WindowImplBase::OnSysCommand},
      {WM_KEYDOWN, &WindowImplBase::OnKeyDown},
      {WM_KILLFOCUS, &WindowImplBase::OnKillFocus},
      {WM_SETFOCUS, &WindowImplBase::OnSetFocus},
      {WM_LBUTTONDOWN, &WindowImplBase::OnLButtonDown},
      {WM_LBUTTONUP, &WindowImplBase::OnLButtonUp},
      {WM_MOUSEMOVE, &WindowImplBase::OnMouseMove},
  };
  // When no entry matches, handled is cleared, so HandleMessage goes on to Window.
  for (const auto& entry : kHandlers) {
    if (entry.message == message) return (this->*entry.handler)(message, wparam, lparam, handled);
  }
  *handled = false;
  return 0;
}

// Creating the content, in passes: 1 bind, 2 path, 3 build, 4 failure, 5 shadow and attach,
// 6 auto size, 7 system buttons.
LRESULT WindowImplBase::BuildContent() {
  // 1. No caption; the native window becomes ours.
  ::SetWindowLongW(hwnd_, GWL_STYLE, WindowStyle());
  BindNativeWindow(hwnd_);
  // 2. The layout file.
  SetSkinPath(SkinFolder());
  std::wstring path = GetResourcePath() + SkinFile();
  // 3. Build; the builder asks us for element names it does not know.
  WindowBuilder builder;
  // The builder passes element names it does not know to CreateCustomControl, which returns null
  // unless a subclass overrides it.
  CreateControlCallback callback = BindWeak(
      [this](const std::wstring& name) { return CreateCustomControl(name); });
  // root is the first control created. It is null when the file does not load or is a style file,
  // and that becomes failure below.
  Control* root = builder.Create(path, callback, this);
  // 4. A window without content is no window.
  if (root == nullptr) {
    std::wstring text = nbase::StringPrintf(L"Failed to load xml file %s", path.c_str());
    ::MessageBoxW(nullptr, text.c_str(), L"Velumo", MB_ICONHAND);
    // Returning -1 from WM_CREATE makes the window's creation fail, so no window exists without a
    // root.
    return -1;
  }
  // 5. The root attributes first: they may change the shadow before it wraps the root.
  for (const WindowAttribute& attribute : builder.GetWindowAttributes()) {
    ApplyWindowAttribute(attribute.first, attribute.second);
  }
  // From here on the code reads root_, the attached control, rather than the local root.
  AttachRoot(WrapInShadow(root));
  OnWindowInit();
  // 6. A root sized by its content sizes the window.
  if (root_->GetFixedWidth() == -2 || root_->GetFixedHeight() == -2) {
    SIZE size = EstimateContentSize();
    ::MoveWindow(hwnd_, 0, 0, size.cx, size.cy, FALSE);
  }
  // 7. System buttons.
  AttachSystemButtons();
  return 0;
}

void WindowImplBase::ResizeToContent() {
  if (root_ == nullptr || hwnd_ == nullptr) return;
  // Returns unless at least one axis is content-sized (-2), the same test BuildContent uses.
  if (root_->GetFixedWidth() != -2 && root_->GetFixedHeight() != -2) return;
  // Unlike BuildContent, this keeps the window's position and z-order and arranges the root again
  // afterwards.
  SIZE size = EstimateContentSize();
  ::SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  root_->Arrange();
}

void WindowImplBase::AttachSystemButtons() {
  // The names are fixed. A missing control or one that is not a button is skipped, so a skin may
  // offer any subset of them.
  for (const wchar_t* name : {L"closebtn", L"minbtn", L"maxbtn", L"restorebtn"}) {
    Control* control = FindControl(std::wstring(name));
    if (control == nullptr || !IsButton(control)) continue;
    // All four buttons share this one handler, which tells them apart by the sender's name.
    control->AttachClick(BindWeak([this](EventArgs* args) { return OnSystemButton(args); }));
  }
}

bool WindowImplBase::OnSystemButton(EventArgs* args) {
  // A click without a sender gives an empty name. That name matches no branch, and the click still
  // counts as handled.
  std::wstring name = args->sender != nullptr ? args->sender->GetName() : std::wstring();
  Control* max_button = FindControl(std::wstring(L"maxbtn"));
  Control* restore_button = FindControl(std::wstring(L"restorebtn"));
  // The maximise and restore buttons swap visibility only when the skin has both. With only one of
  // them, it stays visible and just sends the system command.
  bool both = max_button != nullptr && restore_button != nullptr;
  if (name == L"closebtn") {
    Close(1);
  } else if (name == L"minbtn") {
    ::SendMessageW(hwnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else if (name == L"maxbtn") {
    if (both) {
      max_button->SetFadeVisible(false);
      restore_button->SetFadeVisible(true);
    }
    ::SendMessageW(hwnd_, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  } else if (name == L"restorebtn") {
    if (both) {
      max_button->SetFadeVisible(true);
      restore_button->SetFadeVisible(false);
    }
    ::SendMessageW(hwnd_, WM_SYSCOMMAND, SC_RESTORE, 0);
  }
  return true;
}

void WindowImplBase::OnNativeWindowGone(HWND hwnd) {
  Window::OnNativeWindowGone(hwnd);
  // Window cleans up first, and the root is forgotten before the object deletes itself. Nothing
  // may touch this object after the call returns.
  ForgetControl(root_);
  delete this;
}

// --- Non-client behaviour ---------------------------------------------------------------------

LRESULT WindowImplBase::OnNcActivate(UINT, WPARAM wparam, LPARAM, bool* handled) {
  // A minimised window leaves activation to Window and the previous procedure.
  if (::IsIconic(hwnd_)) return Unhandled(handled);
  // The message stays handled, so the previous procedure is not called for it. When deactivating
  // (wparam 0), TRUE lets the deactivation proceed.
  return wparam == 0 ? TRUE : FALSE;
}

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lparam, bool*) {
  // The message carries screen coordinates, while HitTest works in client coordinates.
  POINT point = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  ::ScreenToClient(hwnd_, &point);
  return HitTest(point);
}

// Hit testing in passes: 1 size box (not when maximised), 2 caption area, 3 control in it.
LRESULT WindowImplBase::HitTest(POINT pt) {
  RECT client;
  ::GetClientRect(hwnd_, &client);
  // With a shadow, the visible window is inset by the shadow corner, and the border and caption
  // are measured from that inset. For example, a 500-wide client with side corners of 10 gives
  // l=10 and r=490.
  if (shadow_.attached) {
    client.left += shadow_.corner.left;
    client.top += shadow_.corner.top;
    client.right -= shadow_.corner.right;
    client.bottom -= shadow_.corner.bottom;
  }
  const LONG l = client.left, t = client.top, r = client.right, b = client.bottom;
  const RECT& sb = size_box_;
  // 1. The resize border; the shadow margin outside it is client area.
  if (!::IsZoomed(hwnd_)) {
    // With t=10 and sb.top=4, rows 0 to 9 are shadow and count as client, and rows 10 to 13 are
    // the top border. Within that band, points within sb.left of l or sb.right of r are the
    // corners.
    if (pt.y < t + sb.top) {
      if (pt.y < t) return HTCLIENT;
      if (pt.x >= l && pt.x < l + sb.left) return HTTOPLEFT;
      if (pt.x > r - sb.right && pt.x <= r) return HTTOPRIGHT;
      return HTTOP;
    }
    if (pt.y > b - sb.bottom) {
      if (pt.y > b) return HTCLIENT;
      if (pt.x >= l && pt.x < l + sb.left) return HTBOTTOMLEFT;
      if (pt.x > r - sb.right && pt.x <= r) return HTBOTTOMRIGHT;
      return HTBOTTOM;
    }
    // These are the side bands between the top and bottom ones. Points beyond l or r lie in the
    // shadow.
    if (pt.x < l + sb.left) return pt.x < l ? HTCLIENT : HTLEFT;
    if (pt.x > r - sb.right) return pt.x > r ? HTCLIENT : HTRIGHT;
  }
  // 2. The caption's bottom is a height from the top, not an inset.
  bool in_caption = pt.x >= l + caption_.left && pt.x < r - caption_.right &&
                    pt.y >= t + caption_.top && pt.y < t + caption_.bottom;
  // With t=10 and caption_.bottom=30, rows 10 to 39 are caption, less the left and right insets.
  if (!in_caption) return HTCLIENT;
  // 3. Interactive controls stay clickable; the rest of the caption drags the window.
  Control* control = FindControl(pt);
  // A point on no control is also client, so only a point on a non-interactive control drags the
  // window.
  if (control == nullptr || IsCaptionClient(control)) return HTCLIENT;
  return HTCAPTION;
}

LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lparam, bool* handled) {
  *handled = false;
  // handled was cleared first, so after these edits the message still reaches Window and the
  // previous procedure.
  auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &monitor);
  RECT work = monitor.rcWork;
  ::OffsetRect(&work, -monitor.rcMonitor.left, -monitor.rcMonitor.top);
  const RECT& max_rect = maximized_rect_;
  // An empty maximized_rect_ maximises to the whole work area. Otherwise the rect is an offset
  // inside the work area plus a size: with work at 0,0 and a rect of {10,10,810,610}, the position
  // is 10,10 and the size 800x600.
  if (max_rect.right - max_rect.left <= 0 || max_rect.bottom - max_rect.top <= 0) {
    info->ptMaxPosition = {work.left, work.top};
    info->ptMaxSize = {work.right - work.left, work.bottom - work.top};
  } else {
    info->ptMaxPosition = {work.left + max_rect.left, work.top + max_rect.top};
    info->ptMaxSize = {max_rect.right - max_rect.left, max_rect.bottom - max_rect.top};
  }
  // The shadow sizes only enter the comparisons below. The limits written are min_size_ and
  // max_size_ unchanged; for example, 300 against a shadow of 24 writes 300.
  const LONG shadow_x = shadow_.attached ? shadow_.corner.left + shadow_.corner.right : 0;
  const LONG shadow_y = shadow_.attached ? shadow_.corner.top + shadow_.corner.bottom : 0;
  // A limit the skin did not set reads 0 (or, with the shadow subtracted, less): the system's
  // value stays, otherwise a resizable window with a shadow would be held at no size at all.
  if (min_size_.cx - shadow_x > 0) info->ptMinTrackSize.x = min_size_.cx;
  if (min_size_.cy - shadow_y > 0) info->ptMinTrackSize.y = min_size_.cy;
  if (max_size_.cx - shadow_x > 0) info->ptMaxTrackSize.x = max_size_.cx;
  if (max_size_.cy - shadow_y > 0) info->ptMaxTrackSize.y = max_size_.cy;
  return 0;
}

LRESULT WindowImplBase::OnWindowPosChanging(UINT, WPARAM, LPARAM lparam, bool* handled) {
  *handled = false;
  auto* pos = reinterpret_cast<WINDOWPOS*>(lparam);
  // Only a maximised window whose frame is changing is adjusted.
  if (!::IsZoomed(hwnd_) || (pos->flags & SWP_FRAMECHANGED) == 0) return 0;
  HMONITOR mine = ::MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY);
  // The primary monitor is the one holding point 0,0, and there the system's placement stays. On
  // any other monitor, the window is moved and sized to that monitor's work area.
  if (mine == ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)) return 0;
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(mine, &monitor);
  pos->x = monitor.rcWork.left;
  pos->y = monitor.rcWork.top;
  pos->cx = monitor.rcWork.right - monitor.rcWork.left;
  pos->cy = monitor.rcWork.bottom - monitor.rcWork.top;
  return 0;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, bool* handled) {
  *handled = false;
  // Without a round-corner setting, the window region is left alone, and minimised windows are
  // skipped too.
  if (::IsIconic(hwnd_) || (round_corner_.cx == 0 && round_corner_.cy == 0)) return 0;
  RECT rect;
  ::GetWindowRect(hwnd_, &rect);
  // The region is in window coordinates and one pixel larger on each axis, because
  // CreateRoundRectRgn excludes the right and bottom edges.
  HRGN region = ::CreateRoundRectRgn(0, 0, rect.right - rect.left + 1, rect.bottom - rect.top + 1,
                                     round_corner_.cx, round_corner_.cy);
  ::SetWindowRgn(hwnd_, region, TRUE);
  ::DeleteObject(region);
  return 0;
}

LRESULT WindowImplBase::OnDpiChanged(UINT, WPARAM wparam, LPARAM, bool* handled) {
  *handled = false;
  DpiManager* dpi = DpiManager::GetInstance();
  if (!dpi->IsAdaptDpi()) return 0;
  // The low word of wparam is the new DPI, so 96 maps to 100 and 144 to 150.
  dpi->SetScale(::MulDiv(LOWORD(wparam), 100, 96));
  // The shadow corner is set again from its unscaled value so it scales with the new factor. The
  // padding then follows the maximised state.
  SetShadowCorner(shadow_.unscaled_corner);
  UpdateShadowPadding(::IsZoomed(hwnd_) != FALSE);
  return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT message, WPARAM wparam, LPARAM lparam, bool* handled) {
  // The system uses the low four bits of a command, so they are masked before comparing. Close is
  // routed through WM_CLOSE, so the usual close handling runs.
  if ((wparam & 0xFFF0) == SC_CLOSE) {
    ::SendMessageW(hwnd_, WM_CLOSE, 0, 0);
    return 0;
  }
  bool window_handled = false;
  // Window sees the command, but its result is discarded. The previous procedure always gets the
  // command, and its result is returned.
  HandleWindowMessage(message, wparam, lparam, &window_handled);
  *handled = true;
  return CallOldWindowProc(message, wparam, lparam);
}

void WindowImplBase::BringToFront() {
  if (hwnd_ == nullptr || !::IsWindow(hwnd_)) return;
  // A minimised window is only restored, not brought to the foreground. A window that is hidden
  // but not minimised is shown first.
  if (::IsIconic(hwnd_)) {
    ::ShowWindow(hwnd_, SW_RESTORE);
  } else {
    if (!::IsWindowVisible(hwnd_)) ::ShowWindow(hwnd_, SW_SHOW);
    ::SetForegroundWindow(hwnd_);
  }
}

void WindowImplBase::SetTitle(const std::wstring& text) {
  if (hwnd_ != nullptr) ::SetWindowTextW(hwnd_, text.c_str());
}

}  // namespace ui

// The input side of Window: Windows messages become events addressed to single controls, and
// the window keeps the focus, hover, capture and tooltip state.
#include <windowsx.h>

#include "ui/box/box.h"
#include "ui/box/scroll_bar.h"
#include "ui/control/control.h"
#include "ui/core/os_version.h"
#include "ui/core/window.h"

namespace ui {
namespace {

// Touch and pointer declarations newer than the headers the program builds against.
constexpr UINT kWmTouch = 0x0240;
constexpr UINT kWmPointerUpdate = 0x0245;
constexpr UINT kWmPointerDown = 0x0246;
constexpr UINT kWmPointerUp = 0x0247;
constexpr UINT kWmPointerLeave = 0x024A;
constexpr UINT kWmPointerCaptureChanged = 0x024C;
// These are TOUCHINPUT flags. OnTouch tests down, then move, then up, so a record that carries
// several flags acts on the first that matches.
constexpr DWORD kTouchEventDown = 0x0002;
constexpr DWORD kTouchEventMove = 0x0001;
constexpr DWORD kTouchEventUp = 0x0004;
// These are the types GetPointerType reports. Only touch and pen are read here; any other type
// returns unhandled.
constexpr DWORD kPointerTypeTouch = 2;
constexpr DWORD kPointerTypePen = 3;
// The flag lies in the high word of a pointer message's wparam, so OnPointer shifts it down by 16
// before testing HIWORD.
constexpr WPARAM kPointerFlagPrimary = 0x00002000;

// The system fills an array of these using the element size that is passed, so the field order
// must match the system record.
struct TouchInput {  // TOUCHINPUT, 40 bytes on 32-bit Windows
  LONG x, y;
  HANDLE source;
  DWORD id, flags, mask, time;
  ULONG_PTR extra_info;
  DWORD cx_contact, cy_contact;
};

// The head of POINTER_INFO; the touch and pen records begin with it.
struct PointerInfo {
  DWORD type, id, frame_id, flags;
  HANDLE source_device;
  HWND target;
  POINT pixel_location, himetric_location, pixel_location_raw, himetric_location_raw;
  DWORD time, history_count;
  INT32 input_data;
  DWORD key_states;
  UINT64 performance_count;
  INT32 button_change_type;
};
// The system writes these whole records, so the fields follow the system's order. Only the pixel
// location and the pressure are read.
struct PointerTouchInfo {
  PointerInfo pointer;
  DWORD touch_flags, touch_mask;
  RECT contact, contact_raw;
  UINT32 orientation, pressure;
};
struct PointerPenInfo {
  PointerInfo pointer;
  DWORD pen_flags, pen_mask;
  UINT32 pressure, rotation;
  INT32 tilt_x, tilt_y;
};

using GetTouchInputInfoFunc = BOOL(WINAPI*)(HANDLE, UINT, TouchInput*, int);
using CloseTouchInputHandleFunc = BOOL(WINAPI*)(HANDLE);
using GetPointerTypeFunc = BOOL(WINAPI*)(UINT32, DWORD*);
using GetPointerTouchInfoFunc = BOOL(WINAPI*)(UINT32, PointerTouchInfo*);
using GetPointerPenInfoFunc = BOOL(WINAPI*)(UINT32, PointerPenInfo*);

// Looks the function up in user32 by name. Every caller tests the result for null and skips the
// work when it is null.
template <typename F>
F User32(const char* name) {
  return GetSystemFunction<F>(L"user32.dll", name);
}

// The macros sign-extend, so positions left of or above the origin stay negative. An lparam of -1
// gives (-1,-1), which OnMouseLeave relies on.
POINT PointOf(LPARAM lparam) { return POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}; }

}  // namespace

LRESULT Window::HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, bool* handled) {
  // Filters first; a mouse move always goes on so that hover state stays right.
  for (IUIMessageFilter* filter : std::vector<IUIMessageFilter*>(message_filters_)) {
    bool filtered = false;
    LRESULT result = filter->FilterMessage(message, wparam, lparam, &filtered);
    // A filter's claim on WM_MOUSEMOVE is ignored, so later filters and the hover handling still
    // run.
    if (filtered && message != WM_MOUSEMOVE) {
      *handled = true;
      return result;
    }
  }
  *handled = false;
  // Most cases leave handled false, so the previous procedure runs afterwards. WM_SIZE, WM_PAINT,
  // WM_ERASEBKGND and kCleanupMessage stop there.
  switch (message) {
    case WM_SIZE:
      // The focused control hears about the size first, and then the root is arranged.
      if (focus_ != nullptr) SendToControl(focus_, kEventWindowSize, wparam, lparam);
      if (root_ != nullptr) root_->Arrange();
      // Minimised and other size kinds leave the shadow padding alone.
      if (wparam == SIZE_MAXIMIZED || wparam == SIZE_RESTORED) {
        UpdateShadowPadding(wparam == SIZE_MAXIMIZED);
      }
      *handled = true;
      return 0;
    case WM_KILLFOCUS:
      OnKillFocusMessage(lparam);
      return 0;
    case WM_PAINT:
      OnPaint();
      *handled = true;
      return 0;
    case WM_CLOSE:
      OnWindowCloseMessage();
      return 0;
    case WM_ERASEBKGND:
      *handled = true;
      // Returning 1 as handled reports the background as erased and leaves all drawing to
      // WM_PAINT.
      return 1;
    case kCleanupMessage:
      DeleteDelayedCleanup();
      *handled = true;
      return 0;
    default:
      return HandleInputMessage(message, wparam, lparam, handled);
  }
}

LRESULT Window::HandleInputMessage(UINT message, WPARAM wparam, LPARAM lparam, bool* handled) {
  switch (message) {
    case WM_SETCURSOR: {
      // Outside the client area, the previous procedure picks the cursor, for example the sizing
      // arrows on the borders that HitTest reports.
      if (LOWORD(lparam) != HTCLIENT) return 0;
      *handled = true;
      // While the mouse is captured, the cursor is not changed.
      if (IsCaptured()) return TRUE;
      POINT point;
      ::GetCursorPos(&point);
      ::ScreenToClient(hwnd_, &point);
      last_mouse_point_ = point;
      Control* control = FindControl(point);
      // A point on no control, or on another window's control, gets the arrow cursor.
      if (control != nullptr && BelongsHere(control)) {
        SendToControl(control, kEventSetCursor, wparam, lparam);
      } else {
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
      }
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lparam);
      // The notification goes to the native control that sent it, with the message number raised
      // by 0x2000 as in the WM_COMMAND case below. The reply is not passed back.
      if (header != nullptr) ::SendMessageW(header->hwndFrom, WM_NOTIFY + 0x2000, wparam, lparam);
      return 0;
    }
    case WM_CONTEXTMENU:
      last_mouse_point_ = PointOf(lparam);
      // The context menu goes to the control pressed by the right button, which OnButtonUp kept in
      // event_click_. Capture is released first, and the control is forgotten afterwards.
      if (event_click_ != nullptr) {
        ::ReleaseCapture();
        SendToControl(event_click_, kEventRawContextMenu, wparam, lparam);
        event_click_ = nullptr;
      }
      return 0;
    case WM_KEYDOWN:
      if (focus_ != nullptr) {
        key_down_ = focus_;
        SendToControl(focus_, kEventKeyDown, wparam, lparam);
      }
      return 0;
    case WM_KEYUP:
      // The control that took the press takes the release, even after a focus move.
      if (key_down_ != nullptr) {
        // key_down_ is cleared before sending, so a second key-up without a new press goes
        // nowhere.
        Control* control = key_down_;
        key_down_ = nullptr;
        SendToControl(control, kEventKeyUp, wparam, lparam);
      }
      return 0;
    case WM_CHAR:
      if (focus_ != nullptr) SendToControl(focus_, kEventChar, wparam, lparam);
      return 0;
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
      if (focus_ != nullptr) {
        SendToControl(focus_, message == WM_IME_STARTCOMPOSITION ? kEventImeStartComposition
                                                                 : kEventImeEndComposition,
                      wparam, lparam);
      }
      return 0;
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      // A WM_COMMAND from a menu or accelerator has lparam 0 and no control window to forward to.
      if (lparam == 0) return 0;
      *handled = true;
      // Only these forwarded replies are returned as handled.
      return ::SendMessageW(reinterpret_cast<HWND>(lparam), message + 0x2000, wparam, lparam);
    case WM_MOUSEMOVE:
      OnMouseMove(wparam, lparam);
      return 0;
    case WM_LBUTTONDOWN:
      OnButtonDown(kEventMouseButtonDown, wparam, lparam);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnButtonDown(kEventRawDoubleClick, wparam, lparam);
      return 0;
    case WM_RBUTTONDOWN:
      OnButtonDown(kEventMouseRightButtonDown, wparam, lparam);
      return 0;
    case WM_LBUTTONUP:
      // A left release forgets the pressed control. A right release keeps it for the
      // WM_CONTEXTMENU that follows.
      OnButtonUp(kEventMouseButtonUp, wparam, lparam, true);
      return 0;
    case WM_RBUTTONUP:
      // The context menu message that follows forgets the control.
      OnButtonUp(kEventMouseRightButtonUp, wparam, lparam, false);
      return 0;
    case WM_MOUSEWHEEL:
      OnMouseWheel(wparam, lparam);
      return 0;
    case kWmTouch:
      OnTouch(wparam, lparam);
      return 0;
    case kWmPointerUpdate:
    case kWmPointerDown:
    case kWmPointerUp:
    case kWmPointerLeave:
    case kWmPointerCaptureChanged:
      return OnPointer(message, wparam, lparam, handled);
    case WM_MOUSEHOVER:
      OnMouseHover(handled);
      return 0;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return 0;
    default:
      // Any other message stays unhandled.
      return 0;
  }
}

// A control found by point can belong to another window's tree. Only controls whose window is this
// one get input.
bool Window::BelongsHere(Control* control) const {
  return control != nullptr && control->GetWindow() == this;
}

void Window::SendToControl(Control* control, EventType type, WPARAM wparam, LPARAM lparam,
                           float pressure) {
  if (control == nullptr) return;
  // Every event carries last_mouse_point_, so callers update it before sending. key is wparam cut
  // to 16 bits and means something only for key and char events.
  EventArgs args = MakeEventArgs(type, control, last_mouse_point_, wparam, lparam);
  args.key = static_cast<wchar_t>(wparam);
  args.pressure = pressure;
  control->HandleMessageTemplate(args);
}

// --- Mouse -----------------------------------------------------------------------------------

void Window::OnMouseMove(WPARAM wparam, LPARAM lparam) {
  // While a touch or pen contact owns input, mouse moves are ignored.
  if (touch_capture_ != nullptr || pointer_capture_ != nullptr) return;
  if (!mouse_tracking_) {
    TRACKMOUSEEVENT track = {};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_HOVER | TME_LEAVE;
    track.hwndTrack = hwnd_;
    // Hover fires after the tooltip's initial delay, or after 400 ms while no tooltip exists yet.
    // Tracking is requested once; hover and leave clear the flag, so the next move arms it again.
    track.dwHoverTime = tooltip_hwnd_ == nullptr
                            ? 400
                            : static_cast<DWORD>(::SendMessageW(tooltip_hwnd_, TTM_GETDELAYTIME,
                                                                TTDT_INITIAL, 0));
    ::TrackMouseEvent(&track);
    mouse_tracking_ = true;
  }
  POINT point = PointOf(lparam);
  last_mouse_point_ = point;
  // A point over another window's control sends nothing.
  if (!UpdateHover(point)) return;
  // While a button is held, the pressed control gets each move even outside its bounds. Otherwise
  // the hovered control gets it.
  Control* target = event_click_ != nullptr ? event_click_ : hover_;
  SendToControl(target, kEventMouseMove, wparam, lparam);
}

// False when the point lies on a control of another window (a tree being moved).
bool Window::UpdateHover(POINT point) {
  // A point on no control ends the hover: the old control gets mouse-leave, and the tooltip hides.
  Control* control = FindControl(point);
  if (control != nullptr && !BelongsHere(control)) return false;
  if (control != hover_ && hover_ != nullptr) {
    Control* old = hover_;
    // hover_ is cleared before the leave event, so a handler that reads it sees no hover.
    hover_ = nullptr;
    SendToControl(old, kEventMouseLeave, 0, 0);
    HideTooltip();
  }
  if (control != hover_ && control != nullptr) {
    hover_ = control;
    SendToControl(control, kEventMouseEnter, 0, 0);
  }
  return true;
}

void Window::OnButtonDown(EventType type, WPARAM wparam, LPARAM lparam) {
  // A press during touch or pen capture is ignored. Otherwise the window takes keyboard focus on
  // every press, even over empty space.
  if (touch_capture_ != nullptr || pointer_capture_ != nullptr) return;
  ::SetFocus(hwnd_);
  POINT point = PointOf(lparam);
  last_mouse_point_ = point;
  Control* control = FindControl(point);
  if (control == nullptr || !BelongsHere(control)) return;
  // The pressed control keeps the mouse through capture until release, so a drag that leaves the
  // window still reaches it.
  event_click_ = control;
  ::SetCapture(hwnd_);
  mouse_captured_ = true;
  SendToControl(control, type, wparam, lparam);
}

void Window::OnButtonUp(EventType type, WPARAM wparam, LPARAM lparam, bool forget) {
  last_mouse_point_ = PointOf(lparam);
  ::ReleaseCapture();
  mouse_captured_ = false;
  Control* control = event_click_;
  if (control == nullptr) return;
  if (forget) event_click_ = nullptr;
  SendToControl(control, type, wparam, lparam);
}

void Window::OnMouseWheel(WPARAM wparam, LPARAM lparam) {
  POINT point = PointOf(lparam);
  ::ScreenToClient(hwnd_, &point);
  last_mouse_point_ = point;
  Control* control = FindControl(point);
  if (control == nullptr || !BelongsHere(control)) return;
  SendToControl(control, kEventMouseScrollWheel,
                static_cast<WPARAM>(static_cast<short>(HIWORD(wparam))), lparam);
}

void Window::OnMouseHover(bool* handled) {
  // A hover ends one tracking round.
  mouse_tracking_ = false;
  Control* control = FindControl(last_mouse_point_);
  if (control == nullptr) return;
  *handled = true;
  if (hover_ != nullptr) SendToControl(hover_, kEventMouseHover, 0, 0);
  // The text is kept in a member, so the pointer that tool_info_ stores stays valid until the next
  // hover replaces it.
  tooltip_text_ = control->GetToolTipText();
  tool_info_ = {};
  tool_info_.cbSize = 48;  // the size every version of the common controls accepts
  tool_info_.uFlags = TTF_IDISHWND;
  tool_info_.hwnd = hwnd_;
  tool_info_.uId = reinterpret_cast<UINT_PTR>(hwnd_);
  tool_info_.hinst = ::GetModuleHandleW(nullptr);
  tool_info_.lpszText = const_cast<wchar_t*>(tooltip_text_.c_str());
  tool_info_.rect = control->GetPos();
  // The tooltip window is created on the first hover and reused after that. The tool is added once
  // and then updated with each hover's text and rect.
  if (tooltip_hwnd_ == nullptr) {
    tooltip_hwnd_ = ::CreateWindowExW(0, L"tooltips_class32", nullptr,
                                      WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                      ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(tooltip_hwnd_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool_info_));
  }
  ::SendMessageW(tooltip_hwnd_, TTM_SETMAXTIPWIDTH, 0, control->GetToolTipWidth());
  ::SendMessageW(tooltip_hwnd_, TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool_info_));
  ::SendMessageW(tooltip_hwnd_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool_info_));
}

void Window::HideTooltip() {
  // Hiding only ends tracking activation; the tooltip window is kept for the next hover.
  if (tooltip_hwnd_ == nullptr) return;
  ::SendMessageW(tooltip_hwnd_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool_info_));
}

void Window::OnMouseLeave() {
  HideTooltip();
  // A point outside every control leaves the hover state through the normal move handling.
  if (mouse_tracking_) ::SendMessageW(hwnd_, WM_MOUSEMOVE, 0, static_cast<LPARAM>(-1));
  mouse_tracking_ = false;
}

// --- Touch and pen ------------------------------------------------------------------------------

void Window::OnTouch(WPARAM wparam, LPARAM lparam) {
  // The functions are looked up once, on the first touch. A null pointer skips the read or the
  // close.
  static auto get_info = User32<GetTouchInputInfoFunc>("GetTouchInputInfo");
  static auto close_handle = User32<CloseTouchInputHandleFunc>("CloseTouchInputHandle");
  HANDLE input_handle = reinterpret_cast<HANDLE>(lparam);
  UINT count = LOWORD(wparam);
  // The vector has at least one element, so data() is usable even when the count is 0.
  std::vector<TouchInput> inputs(count > 0 ? count : 1);
  if (get_info != nullptr && count > 0 && get_info(input_handle, count, inputs.data(),
                                                   sizeof(TouchInput))) {
    const TouchInput& input = inputs[0];  // further contacts are ignored
    // Touch coordinates come in hundredths of a screen pixel: an x of 152300 becomes 1523 before
    // the client conversion.
    POINT point = {input.x / 100, input.y / 100};
    ::ScreenToClient(hwnd_, &point);
    if ((input.flags & kTouchEventDown) != 0) {
      // A touch down is ignored while a mouse press or a pointer capture owns input.
      if (event_click_ == nullptr && pointer_capture_ == nullptr) {
        ::SetFocus(hwnd_);
        last_touch_point_ = point;
        Control* control = FindControl(point);
        if (control != nullptr && BelongsHere(control)) {
          touch_capture_ = control;
          ::SetCapture(hwnd_);
          SendToControl(control, kEventTouchDown, 0, MAKELPARAM(point.x, point.y));
        }
      }
    } else if ((input.flags & kTouchEventMove) != 0) {
      // Moves that land on the same pixel are dropped.
      bool moved = point.x != last_touch_point_.x || point.y != last_touch_point_.y;
      if (event_click_ == nullptr && pointer_capture_ == nullptr && moved) {
        last_touch_point_ = point;
        // Only the control that took the touch down gets moves, and only while the point is not
        // over another window's control.
        if (touch_capture_ != nullptr && UpdateHover(point)) {
          SendToControl(touch_capture_, kEventTouchMove, 0, MAKELPARAM(point.x, point.y));
        }
      }
    } else if ((input.flags & kTouchEventUp) != 0) {
      last_touch_point_ = point;
      ::ReleaseCapture();
      // touch_capture_ is cleared before the event. With no capture, SendToControl receives null
      // and does nothing.
      Control* control = touch_capture_;
      touch_capture_ = nullptr;
      SendToControl(control, kEventTouchUp, 0, MAKELPARAM(point.x, point.y));
    }
  }
  // The handle is closed on every path, including a failed read.
  if (close_handle != nullptr) close_handle(input_handle);
}

LRESULT Window::OnPointer(UINT message, WPARAM wparam, LPARAM lparam, bool* handled) {
  static auto get_type = User32<GetPointerTypeFunc>("GetPointerType");
  static auto get_touch = User32<GetPointerTouchInfoFunc>("GetPointerTouchInfo");
  static auto get_pen = User32<GetPointerPenInfoFunc>("GetPointerPenInfo");
  (void)lparam;
  // Pointer handling is off unless the window enables it, and then the message returns unhandled.
  if (!handle_pointer_messages_) return 0;
  if ((HIWORD(wparam) & (kPointerFlagPrimary >> 16)) == 0) {
    *handled = true;  // only the primary pointer counts
    return 0;
  }
  // The pointer id is the low word of wparam.
  UINT32 id = LOWORD(wparam);
  DWORD type = 0;
  if (get_type == nullptr || !get_type(id, &type)) return 0;
  POINT point;
  float pressure = 0;
  if (type == kPointerTypeTouch && get_touch != nullptr) {
    PointerTouchInfo info = {};
    if (!get_touch(id, &info)) return 0;
    point = info.pointer.pixel_location;
    // The raw pressure is scaled by 1/1024, so a reading of 512 gives 0.5.
    pressure = static_cast<float>(info.pressure) * 0.0009765625f;
  } else if (type == kPointerTypePen && get_pen != nullptr) {
    PointerPenInfo info = {};
    if (!get_pen(id, &info)) return 0;
    point = info.pointer.pixel_location;
    pressure = static_cast<float>(info.pressure) * 0.0009765625f;
  } else {
    return 0;  // default processing turns it into mouse messages
  }
  ::ScreenToClient(hwnd_, &point);
  // owner starts as the control that already holds the pointer. Only a pointer down picks a new
  // one.
  Control* owner = pointer_capture_;
  LPARAM point_param = MAKELPARAM(point.x, point.y);
  if (message == kWmPointerDown) {
    // A pointer down while a mouse press or touch capture owns input is consumed without effect.
    if (event_click_ != nullptr || touch_capture_ != nullptr) {
      *handled = true;
      return 0;
    }
    ::SetFocus(hwnd_);
    last_mouse_point_ = point;
    // The same checks as a mouse-down: only a control of this window takes the pointer.
    owner = FindControl(point);
    if (owner == nullptr || !BelongsHere(owner)) return 0;
    pointer_capture_ = owner;
    ::SetCapture(hwnd_);
    SendToControl(owner, kEventPointerDown, 0, point_param, pressure);
  } else if (message == kWmPointerUpdate) {
    if (event_click_ != nullptr || touch_capture_ != nullptr) {
      *handled = true;
      return 0;
    }
    last_mouse_point_ = point;
    // Moves with no capturing control, or over another window's control, send nothing and stay
    // unhandled.
    if (owner == nullptr || !UpdateHover(point)) return 0;
    SendToControl(owner, kEventPointerMove, 0, point_param, pressure);
  } else {
    // Every other pointer message (up, leave or capture change) ends the capture.
    last_mouse_point_ = point;
    ::ReleaseCapture();
    pointer_capture_ = nullptr;
    if (owner == nullptr) return 0;
    // After sending, handled follows the control's IsReceivePointerMsg, so a control that declines
    // leaves the message to the default procedure.
    SendToControl(owner, kEventPointerUp, 0, point_param, pressure);
  }
  *handled = owner->IsReceivePointerMsg();
  return 0;
}

// --- Focus and window state ---------------------------------------------------------------------

void Window::SetFocus(Control* control) {
  // Win32 focus is pulled to this window only when focusing a new, non-null control while the
  // window lacks it.
  if (hwnd_ != nullptr && ::GetFocus() != hwnd_ && control != nullptr && control != focus_) {
    ::SetFocus(hwnd_);
  }
  // Setting the same control again does nothing, and null only removes focus.
  if (control == focus_) return;
  if (focus_ != nullptr) {
    Control* old = focus_;
    // focus_ is cleared before the two kill-focus events, and the raw one goes first.
    focus_ = nullptr;
    SendToControl(old, kEventRawKillFocus, 0, 0);
    SendToControl(old, kEventKillFocus, 0, 0);
  }
  // A control of another window, or a hidden or disabled one, is refused after the old focus is
  // already gone, so the window ends with no focus.
  if (control == nullptr || !BelongsHere(control) || !control->IsVisible() ||
      !control->IsEnabled()) {
    return;
  }
  focus_ = control;
  SendToControl(control, kEventRawSetFocus, 0, 0);
  NotifyControl(control, kEventSetFocus);
}

void Window::OnKillFocusMessage(LPARAM lparam) {
  last_mouse_point_ = PointOf(lparam);
  // The first owner found decides, checked in order: pointer capture, then touch capture, then
  // mouse press.
  Control* owner = pointer_capture_ != nullptr ? pointer_capture_
                   : touch_capture_ != nullptr ? touch_capture_ : event_click_;
  // Only scroll bars let go of a drag when the window loses the focus.
  if (owner == nullptr || dynamic_cast<ScrollBar*>(owner) == nullptr) return;
  ::ReleaseCapture();
  SendToControl(owner, kEventMouseButtonUp, 0, 0);
  // All three captures are dropped, not only the one that owned the drag.
  event_click_ = touch_capture_ = pointer_capture_ = nullptr;
}

void Window::OnWindowCloseMessage() {
  // Closing ends hover, pending presses and focus, so no control is left pressed or hovered.
  if (hover_ != nullptr) SendToControl(hover_, kEventMouseLeave, 0, 0);
  for (Control* owner : {event_click_, touch_capture_, pointer_capture_}) {
    if (owner != nullptr) SendToControl(owner, kEventMouseButtonUp, 0, 0);
  }
  SetFocus(nullptr);
  // Keyboard focus is handed back to the owner window, if there is one.
  HWND owner_window = hwnd_ != nullptr ? ::GetWindow(hwnd_, GW_OWNER) : nullptr;
  if (owner_window != nullptr) ::SetFocus(owner_window);
}

void Window::ClearInputState() {
  // Every control pointer and name_map_ are cleared without sending any event.
  focus_ = hover_ = event_click_ = key_down_ = touch_capture_ = pointer_capture_ = nullptr;
  name_map_.clear();
}

}  // namespace ui

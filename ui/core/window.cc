/*
 * Hosts a tree of controls in a native window. The window class, or a superclass of a base class,
 * routes every message through WindowProc to the Window stored in the window's user data. The
 * Window keeps the root control, a name map, option groups, message filters, control finders and
 * pointers to the controls that hold input state. It paints the tree into a render context that is
 * then blitted, or pushed as a layered window. A tree that is replaced or removed is detached and
 * parked for later deletion, and a cleanup message is posted for it. Closing can fade the root out
 * first, and WM_NCDESTROY cancels a close that is still pending.
 */
#include "ui/core/window.h"

#include <algorithm>

#include "ui/animation/animation_manager.h"
#include "ui/animation/animation_player.h"
#include "ui/animation/timer_manager.h"
#include "ui/box/box.h"
#include "ui/box/container_boxes.h"
#include "ui/control/control.h"
#include "ui/control/number_list.h"
#include "ui/core/dpi_manager.h"
#include "ui/core/global_manager.h"
#include "ui/core/lang_manager.h"
#include "ui/core/os_version.h"
#include "ui/render/render_context.h"
#include "ui/render/render_factory.h"

namespace ui {
namespace {

using RegisterTouchWindowFunc = BOOL(WINAPI*)(HWND, ULONG);
using UnregisterTouchWindowFunc = BOOL(WINAPI*)(HWND);

// Looked up once per process and cached; null on systems without the touch API, in which case
// touch registration is skipped.
RegisterTouchWindowFunc RegisterTouchWindowFn() {
  static auto fn = GetSystemFunction<RegisterTouchWindowFunc>(L"user32.dll", "RegisterTouchWindow");
  return fn;
}
UnregisterTouchWindowFunc UnregisterTouchWindowFn() {
  static auto fn =
      GetSystemFunction<UnregisterTouchWindowFunc>(L"user32.dll", "UnregisterTouchWindow");
  return fn;
}

// A rectangle with zero or negative width or height counts as empty.
bool IsEmptyRect(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// Callback for Control::FindControl: the point arrives through data, and a null return lets the
// search go on to the next control.
Control* PointInRect(Control* control, void* data) {
  const POINT* point = static_cast<const POINT*>(data);
  RECT pos = control->GetPos();
  return ::PtInRect(&pos, *point) ? control : nullptr;
}


}  // namespace

// The shadow corner is scaled once here, so later code adds it in device pixels.
Window::Window() : close_flag_(std::make_unique<nbase::WeakCallbackFlag>()) {
  DpiManager* dpi = DpiManager::GetInstance();
  dpi->ScaleRect(&shadow_.corner);

  // The stock GUI font, with the program-wide face name when one is set.
  LOGFONTW log_font = {};
  ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(log_font), &log_font);
  std::wstring face = GlobalManager::GetDefaultFontName();
  if (!face.empty()) {
    // Copies at most LF_FACESIZE - 1 characters and then terminates explicitly, because wcsncpy
    // writes no terminator when the source fills the limit.
    wcsncpy(log_font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    log_font.lfFaceName[LF_FACESIZE - 1] = L'\0';
  }
  default_font_.handle = ::CreateFontIndirectW(&log_font);
  default_font_.face_name = log_font.lfFaceName;
  // lfHeight holds a character height as a negative number, so -11 becomes size 11.
  default_font_.size = -log_font.lfHeight;
  // 700 is FW_BOLD; heavier weights also count as bold.
  default_font_.bold = log_font.lfWeight >= 700;
  default_font_.underline = log_font.lfUnderline != 0;
  default_font_.italic = log_font.lfItalic != 0;
}

Window::~Window() {
  DeleteDelayedCleanup();
  // root_ is nulled before ClearInputState and the delete, so the window no longer points at the
  // tree while it is torn down.
  Control* root = root_;
  root_ = nullptr;
  ClearInputState();
  delete root;
  if (default_font_.handle != nullptr) ::DeleteObject(default_font_.handle);
  if (tooltip_hwnd_ != nullptr && ::IsWindow(tooltip_hwnd_)) ::DestroyWindow(tooltip_hwnd_);
  if (paint_dc_ != nullptr) ::ReleaseDC(hwnd_, paint_dc_);
  GlobalManager::RemoveWindow(this);
}

// --- Registration and creation ----------------------------------------------------------------

bool Window::RegisterWindowClass() {
  WNDCLASSW wc = {};
  wc.style = WindowClassStyle();
  wc.lpfnWndProc = Window::WindowProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  std::wstring name = WindowClassName();
  wc.lpszClassName = name.c_str();
  if (::RegisterClassW(&wc) != 0) return true;
  // A class that already exists counts as success, so every window of the same class can call
  // this.
  return ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Superclassing: the base class's procedure stays the default for what we do not handle.
bool Window::RegisterSuperClass() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  std::wstring base = BaseClassName();
  // The base class is looked up first among the system classes (null instance), then among this
  // module's classes.
  if (!::GetClassInfoExW(nullptr, base.c_str(), &wc) &&
      !::GetClassInfoExW(::GetModuleHandleW(nullptr), base.c_str(), &wc)) {
    return false;
  }
  // The base procedure is kept so that messages the handler leaves alone reach it through
  // CallOldWindowProc.
  old_window_proc_ = wc.lpfnWndProc;
  wc.lpfnWndProc = Window::WindowProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  std::wstring name = WindowClassName();
  wc.lpszClassName = name.c_str();
  if (::RegisterClassExW(&wc) != 0) return true;
  return ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND Window::Create(HWND parent, const wchar_t* name, DWORD style, DWORD ex_style, bool layered,
                    const RECT& rect) {
  // With no base class name the window gets its own class; otherwise it superclasses the base.
  bool registered = BaseClassName().empty() ? RegisterWindowClass() : RegisterSuperClass();
  if (!registered) return nullptr;
  layered_ = layered;
  if (layered) ex_style |= WS_EX_LAYERED;
  std::wstring class_name = WindowClassName();
  HWND hwnd = ::CreateWindowExW(ex_style, class_name.c_str(), name, style, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                                ::GetModuleHandleW(nullptr), this);
  if (hwnd == nullptr) return nullptr;
  LONG current = ::GetWindowLongW(hwnd, GWL_STYLE);
  // The native caption is removed after creation even when the caller's style asked for one.
  if ((current & WS_CAPTION) != 0) ::SetWindowLongW(hwnd, GWL_STYLE, current & ~WS_CAPTION);
  return hwnd;
}

LRESULT CALLBACK Window::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* window = nullptr;
  // Create passes this as lpCreateParams. Storing it in GWLP_USERDATA at WM_NCCREATE lets later
  // messages find the object. Messages that arrive before then find null and go to DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    window = static_cast<Window*>(create->lpCreateParams);
    window->hwnd_ = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  } else {
    window = reinterpret_cast<Window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // WM_NCDESTROY never reaches HandleMessage. The base procedure runs first, then the user data
    // is cleared so late messages fall to DefWindowProcW, a subclassed procedure is restored, and
    // the object is told the handle is gone.
    if (message == WM_NCDESTROY && window != nullptr) {
      LRESULT result = ::CallWindowProcW(window->old_window_proc_, hwnd, message, wparam, lparam);
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      if (window->subclassed_) {
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC,
                            reinterpret_cast<LONG_PTR>(window->old_window_proc_));
        window->old_window_proc_ = ::DefWindowProcW;
        window->subclassed_ = false;
      }
      window->OnNativeWindowGone(hwnd);
      return result;
    }
  }
  if (window == nullptr) return ::DefWindowProcW(hwnd, message, wparam, lparam);
  return window->HandleMessage(message, wparam, lparam);
}

LRESULT Window::CallOldWindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  return ::CallWindowProcW(old_window_proc_, hwnd_, message, wparam, lparam);
}

// The handler sets handled; everything it leaves unhandled goes to the base or default procedure.
LRESULT Window::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  bool handled = false;
  LRESULT result = HandleWindowMessage(message, wparam, lparam, &handled);
  if (handled) return result;
  return CallOldWindowProc(message, wparam, lparam);
}

void Window::BindNativeWindow(HWND hwnd) {
  hwnd_ = hwnd;
  // The window DC is taken once and released in the destructor.
  if (paint_dc_ == nullptr) paint_dc_ = ::GetDC(hwnd);
  GlobalManager::AddWindow(this);
  if (IRenderFactory* factory = GlobalManager::GetRenderFactory()) {
    render_context_ = factory->CreateRenderContext();
  }
  // Flags 0 register the window for plain touch input; this is skipped where the API is missing.
  if (RegisterTouchWindowFunc fn = RegisterTouchWindowFn()) fn(hwnd, 0);
}

void Window::ShowWindow(bool show, bool take_focus) {
  if (hwnd_ == nullptr || !::IsWindow(hwnd_)) return;
  ::ShowWindow(hwnd_, show ? (take_focus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

// --- Closing ------------------------------------------------------------------------------------

void Window::Close(UINT result) {
  // A fake-modal owner is re-enabled and focused before anything else, even when the handle is
  // already gone.
  if (fake_modal_) {
    HWND owner = ::GetWindow(hwnd_, GW_OWNER);
    if (owner != nullptr) {
      ::EnableWindow(owner, TRUE);
      ::SetFocus(owner);
    }
    fake_modal_ = false;
  }
  if (hwnd_ == nullptr || !::IsWindow(hwnd_)) return;
  // On Vista and later the root fades out, and WM_CLOSE is posted kCloseFadeMs later, carrying
  // result in wparam.
  if (root_ != nullptr && IsWindowsVistaOrLater()) {
    root_->SetFadeVisible(false);
    // Bound to the close flag: a window destroyed before the fade ends posts nothing.
    HWND hwnd = hwnd_;
    auto post_close = close_flag_->BindWeak(
        [hwnd, result] { ::PostMessageW(hwnd, WM_CLOSE, static_cast<WPARAM>(result), 0); });
    TimerManager::GetInstance()->AddCancelableTimer(post_close, kCloseFadeMs, 1);
    return;
  }
  ::PostMessageW(hwnd_, WM_CLOSE, static_cast<WPARAM>(result), 0);
}

void Window::OnNativeWindowGone(HWND hwnd) {
  if (UnregisterTouchWindowFunc fn = UnregisterTouchWindowFn()) fn(hwnd);
  // A delayed close still pending must not post to a handle that may be reused.
  close_flag_ = std::make_unique<nbase::WeakCallbackFlag>();
  TimerManager::GetInstance()->DropCanceledTimers();
  EventArgs args = MakeEventArgs(kEventWindowClose, nullptr, last_mouse_point_);
  // kEventAll handlers run only when the specific close handlers returned true.
  if (RunEventHandlers(window_handlers_, kEventWindowClose, &args)) {
    RunEventHandlers(window_handlers_, kEventAll, &args);
  }
}

void Window::AddWindowHandler(EventType type, const EventHandler& handler) {
  AddEventHandler(&window_handlers_, type, handler);
}

// --- Tree -----------------------------------------------------------------------------------

bool Window::AttachRoot(Control* root) {
  if (root == nullptr) return false;
  // Focus and every input-state pointer are cleared, so none can point into the tree being
  // replaced.
  SetFocus(nullptr);
  key_down_ = hover_ = event_click_ = touch_capture_ = pointer_capture_ = nullptr;
  if (root_ != nullptr) {
    // The old tree may still be on the stack of the event that replaced it.
    root_->SetWindow(nullptr, nullptr, false);
    // The old root is parked, not deleted. Without a handle no message is posted, and the
    // destructor deletes it.
    delayed_cleanup_.push_back(root_);
    if (hwnd_ != nullptr) ::PostMessageW(hwnd_, kCleanupMessage, 0, 0);
  }
  root_ = root;
  // Both flags make the next OnPaint lay out the whole tree and fade the window in.
  update_needed_ = true;
  first_layout_ = true;
  root->SetWindow(this, nullptr, true);
  RegisterNames(root);
  return true;
}

bool Window::AttachSubtree(Control* control, Box* parent) {
  if (control == nullptr) return false;
  update_needed_ = true;
  // With no parent given, the control keeps its current parent.
  control->SetWindow(this, parent != nullptr ? parent : control->GetParent(), true);
  RegisterNames(control);
  return true;
}

void Window::RegisterNames(Control* control) {
  control->FindControl(
      [this](Control* found, void*) -> Control* {
        // A later control with the same name replaces the earlier entry.
        if (!found->GetName().empty()) name_map_[found->GetName()] = found;
        return nullptr;  // visit every control
      },
      nullptr, kFindAll);
}

void Window::ForgetControl(Control* control) {
  if (control == nullptr) return;
  if (key_down_ == control) key_down_ = nullptr;
  if (hover_ == control) hover_ = nullptr;
  if (event_click_ == control) event_click_ = nullptr;
  if (focus_ == control) focus_ = nullptr;
  if (touch_capture_ == control) touch_capture_ = nullptr;
  if (pointer_capture_ == control) pointer_capture_ = nullptr;
  auto found = name_map_.find(control->GetName());
  // The name entry is erased only when it maps to this control, so another control registered
  // under the same name keeps its entry.
  if (found != name_map_.end() && found->second == control) name_map_.erase(found);
}

void Window::AddDelayedCleanup(Control* control) {
  if (control == nullptr) return;
  control->SetWindow(this, nullptr, false);
  delayed_cleanup_.push_back(control);
  if (hwnd_ != nullptr) ::PostMessageW(hwnd_, kCleanupMessage, 0, 0);
}

void Window::DeleteDelayedCleanup() {
  std::vector<Control*> doomed;
  // The list is swapped out before deleting, so controls parked while these are deleted land in a
  // fresh list and wait for the next call.
  doomed.swap(delayed_cleanup_);
  for (Control* control : doomed) delete control;
}

Control* Window::FindControl(const std::wstring& name) const {
  auto found = name_map_.find(name);
  return found == name_map_.end() ? nullptr : found->second;
}

Control* Window::FindControl(POINT point) const {
  // Finders are asked first, in the order they were added. Only when none claims the point is the
  // tree searched, topmost first, among visible hit-testable controls.
  for (IControlFinder* finder : control_finders_) {
    if (Control* control = finder->FindControlAt(point)) return control;
  }
  if (root_ == nullptr) return nullptr;
  return root_->FindControl(PointInRect, &point, kFindVisible | kFindHitTest | kFindTopFirst);
}

void Window::AddMessageFilter(IUIMessageFilter* filter) {
  // Adding a filter twice has no effect; control finders are not checked for duplicates, and
  // removal drops every copy.
  if (std::find(message_filters_.begin(), message_filters_.end(), filter) ==
      message_filters_.end()) {
    message_filters_.push_back(filter);
  }
}
void Window::RemoveMessageFilter(IUIMessageFilter* filter) {
  message_filters_.erase(std::remove(message_filters_.begin(), message_filters_.end(), filter),
                         message_filters_.end());
}
void Window::AddControlFinder(IControlFinder* finder) { control_finders_.push_back(finder); }
void Window::RemoveControlFinder(IControlFinder* finder) {
  control_finders_.erase(std::remove(control_finders_.begin(), control_finders_.end(), finder),
                         control_finders_.end());
}

std::wstring Window::GetClassAttributes(const std::wstring& name) const {
  auto found = classes_.find(name);
  return found == classes_.end() ? std::wstring() : found->second;
}
void Window::AddClass(const std::wstring& name, const std::wstring& attributes) {
  classes_[name] = attributes;
}

void Window::JoinGroup(const std::wstring& name, Control* control) {
  std::vector<Control*>& members = option_groups_[name];
  if (std::find(members.begin(), members.end(), control) == members.end()) {
    members.push_back(control);
  }
}
void Window::LeaveGroup(const std::wstring& name, Control* control) {
  auto found = option_groups_.find(name);
  if (found == option_groups_.end()) return;
  std::vector<Control*>& members = found->second;
  members.erase(std::remove(members.begin(), members.end(), control), members.end());
  // An empty group is dropped, so GroupMembers then returns an empty list.
  if (members.empty()) option_groups_.erase(found);
}
std::vector<Control*> Window::GroupMembers(const std::wstring& name) const {
  auto found = option_groups_.find(name);
  // Returns a copy, so callers may join or leave groups while iterating it.
  return found == option_groups_.end() ? std::vector<Control*>() : found->second;
}

void Window::NotifyControl(Control* control, EventType type, WPARAM wparam, LPARAM lparam) {
  if (control == nullptr) return;
  EventArgs args = MakeEventArgs(type, control, last_mouse_point_, wparam, lparam);
  control->HandleMessageTemplate(args);
}

// --- Geometry and attributes ------------------------------------------------------------------

void Window::SetSkinPath(const std::wstring& path) {
  resource_path_ = path;
  // A separator is appended once: "skins" becomes "skins\", and an empty path stays empty.
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') resource_path_ += L'\\';
}

// Example: 400x300 scaled by 1.5 gives 600x450; with an attached shadow of 14 on every side it
// becomes 628x478.
void Window::SetInitialSize(int cx, int cy, bool contain_shadow, bool need_dpi_scale) {
  (void)contain_shadow;  // the shadow corners are added whenever the shadow is attached
  if (need_dpi_scale) {
    cx = DpiManager::GetInstance()->ScaleInt(cx);
    cy = DpiManager::GetInstance()->ScaleInt(cy);
  }
  if (shadow_.attached) {
    cx += shadow_.corner.left + shadow_.corner.right;
    cy += shadow_.corner.top + shadow_.corner.bottom;
  }
  initial_size_ = {cx, cy};
  // The window is resized at once only before a root is attached; otherwise the size is just
  // recorded.
  if (root_ == nullptr && hwnd_ != nullptr) {
    ::SetWindowPos(hwnd_, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void Window::SetTextId(const std::wstring& id) {
  if (hwnd_ == nullptr) return;
  ::SetWindowTextW(hwnd_, LangManager::GetInstance()->GetStringViaID(id).c_str());
}

void Window::CenterOnOwner() {
  if (hwnd_ == nullptr) return;
  RECT window_rect;
  ::GetWindowRect(hwnd_, &window_rect);
  HWND owner = ::GetWindow(hwnd_, GW_OWNER);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromWindow(owner != nullptr ? owner : hwnd_,
                                        MONITOR_DEFAULTTONEAREST), &monitor);
  RECT center = monitor.rcWork;
  // The window centres on its owner, or on the work area when the owner is missing or minimized.
  if (owner != nullptr && !::IsIconic(owner)) ::GetWindowRect(owner, &center);
  const RECT& work = monitor.rcWork;
  int width = window_rect.right - window_rect.left;
  int height = window_rect.bottom - window_rect.top;
  // Example: an owner spanning 0 to 1000 and a window 400 wide give x = 500 - 200 = 300.
  int x = (center.left + center.right) / 2 - width / 2;
  int y = (center.top + center.bottom) / 2 - height / 2;
  // Keep the window inside the work area on each axis.
  if (x < work.left) x = work.left; else if (x + width > work.right) x = work.right - width;
  if (y < work.top) y = work.top; else if (y + height > work.bottom) y = work.bottom - height;
  ::SetWindowPos(hwnd_, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Unknown names are ignored. "sizebox" is kept unscaled, while the other rectangles and sizes are
// scaled for DPI when they are read.
void Window::ApplyWindowAttribute(const std::wstring& name, const std::wstring& value) {
  DpiManager* dpi = DpiManager::GetInstance();
  auto add_shadow = [this](SIZE size) {
    // A zero dimension means no limit, so it stays zero; nonzero limits grow by the shadow
    // corners.
    if (!shadow_.attached) return size;
    if (size.cx != 0) size.cx += shadow_.corner.left + shadow_.corner.right;
    if (size.cy != 0) size.cy += shadow_.corner.top + shadow_.corner.bottom;
    return size;
  };
  if (name == L"size") {
    SIZE size = ReadSize(value);
    SetInitialSize(size.cx, size.cy, true, true);
  } else if (name == L"sizebox") {
    size_box_ = ReadRect(value);
  } else if (name == L"caption") {
    caption_ = ReadRect(value);
    dpi->ScaleRect(&caption_);
  } else if (name == L"textid") {
    SetTextId(value);
  } else if (name == L"roundcorner") {
    round_corner_ = ReadSize(value);
    dpi->ScaleSize(&round_corner_);
  } else if (name == L"mininfo" || name == L"maxinfo") {
    SIZE size = ReadSize(value);
    dpi->ScaleSize(&size);
    (name == L"mininfo" ? min_size_ : max_size_) = add_shadow(size);
  } else if (name == L"shadowattached") {
    shadow_.attached = ReadBool(value);
  } else if (name == L"shadowimage") {
    SetShadowImage(value);
  } else if (name == L"shadowcorner") {
    SetShadowCorner(ReadRect(value));
  } else if (name == L"alphafixcorner" || name == L"custom_shadow") {
    alpha_fix_corner_ = ReadRect(value);
    dpi->ScaleRect(&alpha_fix_corner_);
  } else if (name == L"heightpercent") {
    // The value is a fraction, not a percent: "0.5" asks for half the work-area height.
    ApplyHeightPercent(_wtof(value.c_str()));
  }
}

void Window::ApplyHeightPercent(double fraction) {
  if (hwnd_ == nullptr) return;
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  // Example: a work area 1040 high and a fraction of 0.5 give 520, which is then clamped to any
  // nonzero minimum or maximum height.
  int height = static_cast<int>((monitor.rcWork.bottom - monitor.rcWork.top) * fraction);
  if (min_size_.cy != 0 && height < min_size_.cy) height = min_size_.cy;
  if (max_size_.cy != 0 && height > max_size_.cy) height = max_size_.cy;
  RECT rect;
  ::GetWindowRect(hwnd_, &rect);
  int width = rect.right - rect.left;
  if (shadow_.attached) {
    height += shadow_.corner.top + shadow_.corner.bottom;
    width += shadow_.corner.left + shadow_.corner.right;
  }
  initial_size_ = {width, height};
  ::SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- Shadow ------------------------------------------------------------------------------------

void Window::SetShadowImage(const std::wstring& image) {
  shadow_.image = image;
  shadow_.default_image = false;
}

void Window::SetShadowCorner(const RECT& unscaled) {
  // The unscaled corner is kept alongside the scaled one used for all geometry.
  shadow_.unscaled_corner = unscaled;
  shadow_.corner = unscaled;
  DpiManager::GetInstance()->ScaleRect(&shadow_.corner);
}

Control* Window::WrapInShadow(Control* root) {
  if (!shadow_.attached || root == nullptr) return root;
  auto* box = new ShadowBox();
  const RECT& corner = shadow_.corner;
  box->GetLayout()->SetPadding(corner, false);
  int cx = root->GetFixedWidth();
  int cy = root->GetFixedHeight();
  // Only positive fixed sizes grow by the corners; auto or other non-positive values pass through
  // unchanged.
  box->SetFixedWidth(cx > 0 ? cx + corner.left + corner.right : cx, false, false);
  box->SetFixedHeight(cy > 0 ? cy + corner.top + corner.bottom : cy, false, false);
  // The default shadow image gets a 3x3 rounded border on the content.
  if (shadow_.default_image) root->SetBorderRound(SIZE{3, 3});
  box->Add(root);
  box->SetBkImage(shadow_.image);
  shadow_.box = box;
  return box;
}

void Window::UpdateShadowPadding(bool maximized) {
  if (!HasShadowBox()) return;
  RECT none = {0, 0, 0, 0};
  // A maximized window drops the shadow padding, so the content fills the client area.
  shadow_.box->GetLayout()->SetPadding(maximized ? none : shadow_.corner, false);
}

// --- Painting ------------------------------------------------------------------------------------

void Window::Invalidate(const RECT& rect) {
  if (hwnd_ == nullptr) return;
  ::InvalidateRect(hwnd_, &rect, FALSE);
  // A layered window gets no WM_PAINT from the system: ask for one, once until it comes.
  if (layered_ && !paint_posted_) {
    paint_posted_ = true;
    ::PostMessageW(hwnd_, WM_PAINT, 0, 0);
  }
}

void Window::NeedUpdate() {
  update_needed_ = true;
  if (hwnd_ == nullptr) return;
  RECT client;
  ::GetClientRect(hwnd_, &client);
  Invalidate(client);
}

// The size an auto-sized root asks for, within its limits.
SIZE Window::EstimateContentSize() const {
  // 99999 in each direction lets the root report its natural size unconstrained.
  SIZE size = root_->EstimateSize(SIZE{99999, 99999});
  size.cx = std::max<LONG>(size.cx, root_->GetMinWidth());
  // A negative maximum means no maximum.
  if (root_->GetMaxWidth() >= 0) size.cx = std::min<LONG>(size.cx, root_->GetMaxWidth());
  size.cy = std::max<LONG>(size.cy, root_->GetMinHeight());
  if (root_->GetMaxHeight() >= 0) size.cy = std::min<LONG>(size.cy, root_->GetMaxHeight());
  return size;
}

void Window::ArrangeRootIfAuto() {
  // IsArranged() reads "a layout pass is due".
  if (!update_needed_ || !root_->IsArranged()) return;
  // -2 as a fixed size marks an auto-sized dimension; if neither is auto, the window keeps its
  // size.
  if (root_->GetFixedWidth() != -2 && root_->GetFixedHeight() != -2) return;
  SIZE size = EstimateContentSize();
  RECT rect;
  ::GetWindowRect(hwnd_, &rect);
  ::MoveWindow(hwnd_, rect.left, rect.top, size.cx, size.cy, TRUE);
}

// Painting in passes: 1 nothing to paint, 2 auto-sized root, 3 paint rectangle, 4 layout,
// 5 surface, 6 controls, 7 output.
void Window::OnPaint() {
  // Cleared first so that Invalidate can post again while this paint runs.
  paint_posted_ = false;
  PAINTSTRUCT ps;
  // 1. Nothing to paint.
  if (::IsIconic(hwnd_) || root_ == nullptr || render_context_ == nullptr) {
    ::BeginPaint(hwnd_, &ps);
    ::EndPaint(hwnd_, &ps);
    return;
  }
  // 2. An auto-sized root follows its content.
  ArrangeRootIfAuto();
  // 3. The paint rectangle.
  RECT paint_rect = {};
  // An empty update region means nothing to draw, except on the first layout, which paints the
  // whole client area.
  if (!::GetUpdateRect(hwnd_, &paint_rect, FALSE) && !first_layout_) {
    ::BeginPaint(hwnd_, &ps);  // validates the (empty) region of a posted WM_PAINT
    ::EndPaint(hwnd_, &ps);
    return;
  }
  RECT client, window_rect;
  ::GetClientRect(hwnd_, &client);
  ::GetWindowRect(hwnd_, &window_rect);
  if (first_layout_) paint_rect = client;
  ::BeginPaint(hwnd_, &ps);
  // 4. Layout when flagged; the first one fades the window in.
  if (update_needed_) {
    update_needed_ = false;
    if (!IsEmptyRect(client)) {
      // Otherwise only the visible controls whose layout is due are laid out again in their
      // current positions.
      if (root_->IsArranged()) {  // the root itself is due: lay out the whole tree
        root_->SetPos(client);
      } else {
        root_->FindControl(
            [](Control* control, void*) -> Control* {
              if (control->IsArranged()) control->SetPos(control->GetPos());
              return nullptr;
            },
            nullptr, kFindVisible | kFindMe);
      }
      if (first_layout_) {
        first_layout_ = false;
        FadeIn();
      }
    }
  }
  // 5. The surface follows the client size; a new surface is painted whole.
  int width = client.right - client.left;
  int height = client.bottom - client.top;
  // A resized surface has no valid content, so the whole client area is repainted.
  if (render_context_->GetWidth() != width || render_context_->GetHeight() != height) {
    render_context_->Resize(width, height);
    paint_rect = client;
    render_context_->SetRenderTransparent(!shadow_.attached);
  }
  // Clearing alpha first leaves pixels that no control draws fully transparent in the layered
  // output.
  if (layered_) render_context_->ClearAlpha(paint_rect, 0);
  // 6. The controls.
  render_context_->SetClip(paint_rect);
  // render_offset_ shifts the drawing origin for the whole tree; the old origin is restored
  // afterwards.
  POINT old_origin = render_context_->OffsetWindowOrg(render_offset_);
  root_->Paint(render_context_.get(), paint_rect);
  root_->PaintChild(render_context_.get(), paint_rect);
  render_context_->SetWindowOrg(old_origin);
  render_context_->ClearClip();
  // 7. Output.
  if (layered_) {
    RepairAlpha(client);
    POINT top_left = {window_rect.left, window_rect.top};
    SIZE size = {width, height};
    POINT source = {0, 0};
    // alpha_ scales the whole window on top of per-pixel alpha; FadeIn drives it from 0 to 255.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(alpha_), AC_SRC_ALPHA};
    ::UpdateLayeredWindow(hwnd_, nullptr, &top_left, &size, render_context_->GetDC(), &source, 0,
                          &blend, ULW_ALPHA);
  } else {
    ::BitBlt(ps.hdc, paint_rect.left, paint_rect.top, paint_rect.right - paint_rect.left,
             paint_rect.bottom - paint_rect.top, render_context_->GetDC(), paint_rect.left,
             paint_rect.top, SRCCOPY);
  }
  ::EndPaint(hwnd_, &ps);
}

// Plain GDI drawing (text, some images) zeroes alpha; give those pixels back full opacity
// inside the content, never in the shadow margin.
void Window::RepairAlpha(const RECT& client) {
  (void)client;
  // The area to repair is the shadow box's first child when there is one, so the shadow margin
  // keeps its own alpha.
  Control* content = HasShadowBox() && shadow_.box->GetCount() > 0 ? shadow_.box->GetItemAt(0)
                                                                     : root_;
  RECT area = content->GetPos();
  RECT none = {0, 0, 0, 0};
  if (HasShadowBox() && render_offset_.x == 0 && render_offset_.y == 0) {
    render_context_->RestoreAlpha(area, none);
  } else if (!IsEmptyRect(alpha_fix_corner_) || alpha_fix_corner_.left > 0) {
    render_context_->RestoreAlpha(root_->GetPos(), alpha_fix_corner_);
  }
}

void Window::FadeIn() {
  if (root_ == nullptr || !IsWindowsVistaOrLater()) return;
  AnimationPlayer* fade = root_->GetAnimationManager().SetFadeAlpha(true);
  if (fade == nullptr) {
    // Without a fade animation the root simply becomes visible and alpha_ is left as it is.
    root_->SetFadeVisible(true);
    return;
  }
  // The fade drives the whole window's opacity rather than the root's own alpha: the run starts
  // from the root's alpha (0 here), then the root stays opaque, so every frame is drawn whole
  // and only the window's alpha changes.
  Control* root = root_;
  alpha_ = 0;
  // Each fade frame stores the new window alpha and repaints the root's area, which reaches
  // UpdateLayeredWindow through OnPaint.
  fade->SetCallback(BindWeak([this, root](int value) {
    alpha_ = value;
    RECT pos = root->GetPos();
    Invalidate(pos);
  }));
  root_->SetAlpha(0);
  root_->SetFadeVisible(true);
  root_->SetAlpha(255);
}

}  // namespace ui

#pragma once

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/callback.h"
#include "ui/core/event.h"

namespace ui {

class Box;
class Control;
class IRenderContext;

// Asked about every message of a window before the window handles it itself.
class IUIMessageFilter {
 public:
  virtual ~IUIMessageFilter() = default;
  virtual LRESULT FilterMessage(UINT message, WPARAM wparam, LPARAM lparam, bool* handled) = 0;
};

// Asked first for the control at a point (a window with overlaid content answers for it).
class IControlFinder {
 public:
  virtual ~IControlFinder() = default;
  virtual Control* FindControlAt(POINT point) = 0;
};

// The shadow drawn around a window's content: a ShadowBox wrapping the root, padded by the
// corner sizes, with the shadow image as background.
struct WindowShadow {
  bool attached = true;
  bool default_image = true;
  std::wstring image = L"file='../public/bk/bk_shadow.png' corner='30,30,30,30'";
  RECT corner = {14, 14, 14, 14};           // scaled
  RECT unscaled_corner = {14, 14, 14, 14};  // as given, for a later DPI change
  Box* box = nullptr;                       // the wrapper while attached (owned by the tree)
};

// A skinned native window: owns the native handle, the control tree, the surface it paints
// into, and the state that turns Windows input into control events (focus, hover, capture,
// tooltip). Controls work without one (a null window): every use is guarded, so a tree can be
// built, sized and painted off-screen. Everything here runs on the UI thread.
//
// The methods controls call are virtual so that tests of controls can stand in a window
// without a native one; constructing a Window creates no native window.
class Window : public virtual nbase::SupportWeakCallback, public IUIMessageFilter {
 public:
  Window();
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Private message that deletes the controls queued for delayed clean-up.
  static constexpr UINT kCleanupMessage = WM_APP + 1;
  static constexpr int kCloseFadeMs = 300;

  // --- Virtual operations, in slot order -------------------------------------------------
  virtual std::wstring WindowClassName() const { return std::wstring(); }
  virtual std::wstring BaseClassName() const { return std::wstring(); }
  virtual UINT WindowClassStyle() const { return 0; }
  virtual HWND Create(HWND parent, const wchar_t* name, DWORD style, DWORD ex_style,
                      bool layered = true, const RECT& rect = {0, 0, 0, 0});
  virtual void Close(UINT result = IDOK);
  virtual void ShowWindow(bool show = true, bool take_focus = true);
  virtual void OnNativeWindowGone(HWND hwnd);
  virtual LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  virtual void FadeIn();

  // --- What controls use -------------------------------------------------------------------
  virtual HWND GetHWND() const { return hwnd_; }
  // Repaints the rectangle (client coordinates) on the next paint.
  virtual void Invalidate(const RECT& rect);
  // Asks for a layout pass before the next paint.
  virtual void NeedUpdate();
  // Registers a subtree added to the tree: its named controls become findable by name.
  virtual bool AttachSubtree(Control* control, Box* parent);
  // Forgets every reference the window holds to the control (focus, hover, capture, name).
  virtual void ForgetControl(Control* control);
  // Deletes the control on the window's next private clean-up message (it may still be on the
  // stack of the event being dispatched).
  virtual void AddDelayedCleanup(Control* control);
  virtual Control* GetFocus() const { return focus_; }
  virtual void SetFocus(Control* control);
  // The control under the mouse, or null.
  virtual Control* GetHoverControl() const { return hover_; }
  virtual POINT GetLastMousePos() const { return last_mouse_point_; }
  // The window's skin folder below the resource root, with a trailing separator.
  virtual std::wstring GetResourcePath() const { return resource_path_; }
  // The window's own class of that name (attribute string), or empty.
  virtual std::wstring GetClassAttributes(const std::wstring& name) const;
  // Defines (or replaces) one of the window's own classes, as its layout file declares them.
  virtual void AddClass(const std::wstring& name, const std::wstring& attributes);
  // Option groups: per group name, the options that belong to it, anywhere in the tree.
  // Joining twice keeps one entry; leaving removes the control from that group only.
  virtual void JoinGroup(const std::wstring& name, Control* control);
  virtual void LeaveGroup(const std::wstring& name, Control* control);
  // The members of the group in joining order; empty for an unknown name.
  virtual std::vector<Control*> GroupMembers(const std::wstring& name) const;
  // Makes an EventArgs about control (sender control, GetTickCount, the last mouse point) and
  // hands it to the control's dispatch.
  virtual void NotifyControl(Control* control, EventType type, WPARAM wparam = 0,
                             LPARAM lparam = 0);

  // --- Native window and tree ----------------------------------------------------------------
  void BindNativeWindow(HWND hwnd);
  bool AttachRoot(Control* root);
  Control* GetRoot() const { return root_; }
  Control* FindControl(const std::wstring& name) const;
  Control* FindControl(POINT point) const;
  void AddMessageFilter(IUIMessageFilter* filter);
  void RemoveMessageFilter(IUIMessageFilter* filter);
  void AddControlFinder(IControlFinder* finder);
  void RemoveControlFinder(IControlFinder* finder);
  void AddWindowHandler(EventType type, const EventHandler& handler);

  void SetSkinPath(const std::wstring& path);
  void SetInitialSize(int cx, int cy, bool contain_shadow = false, bool need_dpi_scale = true);
  SIZE GetInitialSize() const { return initial_size_; }
  void SetTextId(const std::wstring& id);
  void CenterOnOwner();
  // Applies one attribute of the layout file's root element (see WindowBuilder).
  void ApplyWindowAttribute(const std::wstring& name, const std::wstring& value);
  // Height as a fraction of the primary work area (plus the shadow), width kept.
  void ApplyHeightPercent(double fraction);

  // Geometry the skin sets.
  RECT GetSizeBox() const { return size_box_; }
  void SetSizeBox(const RECT& rect) { size_box_ = rect; }
  RECT GetCaptionRect() const { return caption_; }
  void SetCaptionRect(const RECT& rect) { caption_ = rect; }
  SIZE GetRoundCorner() const { return round_corner_; }
  void SetRoundCorner(int cx, int cy) { round_corner_ = {cx, cy}; }
  SIZE GetMinInfo() const { return min_size_; }
  SIZE GetMaxInfo() const { return max_size_; }
  void SetMaximizedRect(const RECT& rect) { maximized_rect_ = rect; }
  RECT GetAlphaFixCorner() const { return alpha_fix_corner_; }
  bool IsLayered() const { return layered_; }
  int GetWindowAlpha() const { return alpha_; }
  void SetRenderOffset(POINT offset) { render_offset_ = offset; }
  HFONT GetDefaultFont() const { return default_font_.handle; }
  const std::wstring& GetDefaultFontName() const { return default_font_.face_name; }

  // Shadow settings take effect when the content is built.
  bool IsShadowAttached() const { return shadow_.attached; }
  void SetShadowAttached(bool attached) { shadow_.attached = attached; }
  std::wstring GetShadowImage() const { return shadow_.image; }
  void SetShadowImage(const std::wstring& image);
  RECT GetShadowCorner() const { return shadow_.corner; }
  void SetShadowCorner(const RECT& unscaled);
  // Wraps root in the shadow box when the shadow is attached; returns the new root.
  Control* WrapInShadow(Control* root);
  // Shadow padding follows the window state: none while maximised.
  void UpdateShadowPadding(bool maximized);

  // Capture owners (at most one at a time) and the key-down control.
  Control* GetEventClickControl() const { return event_click_; }
  Control* GetKeyDownControl() const { return key_down_; }
  bool IsCaptured() const { return event_click_ != nullptr || touch_capture_ != nullptr ||
                                   pointer_capture_ != nullptr; }
  HWND GetTooltipWindow() const { return tooltip_hwnd_; }

  // IUIMessageFilter: the window itself filters nothing.
  LRESULT FilterMessage(UINT, WPARAM, LPARAM, bool* handled) override {
    *handled = false;
    return 0;
  }

 protected:
  // Messages Window turns into control events and state; handled tells whether it answered.
  LRESULT HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, bool* handled);
  LRESULT CallOldWindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  bool RegisterWindowClass();
  bool RegisterSuperClass();
  void OnPaint();
  void ArrangeRootIfAuto();
  SIZE EstimateContentSize() const;
  void RepairAlpha(const RECT& client);
  bool HasShadowBox() const { return shadow_.attached && shadow_.box != nullptr; }

  // Input (window_input.cc).
  LRESULT HandleInputMessage(UINT message, WPARAM wparam, LPARAM lparam, bool* handled);
  void OnMouseMove(WPARAM wparam, LPARAM lparam);
  void OnButtonDown(EventType type, WPARAM wparam, LPARAM lparam);
  void OnButtonUp(EventType type, WPARAM wparam, LPARAM lparam, bool forget);
  void OnMouseWheel(WPARAM wparam, LPARAM lparam);
  void OnMouseHover(bool* handled);
  void OnMouseLeave();
  bool UpdateHover(POINT point);
  void OnTouch(WPARAM wparam, LPARAM lparam);
  LRESULT OnPointer(UINT message, WPARAM wparam, LPARAM lparam, bool* handled);
  void SendToControl(Control* control, EventType type, WPARAM wparam, LPARAM lparam,
                     float pressure = 0);
  bool BelongsHere(Control* control) const;
  void OnWindowCloseMessage();
  void OnKillFocusMessage(LPARAM lparam);
  void HideTooltip();
  void DeleteDelayedCleanup();
  void ClearInputState();
  void RegisterNames(Control* control);

  HWND hwnd_ = nullptr;
  WNDPROC old_window_proc_ = ::DefWindowProcW;
  bool subclassed_ = false;
  Control* root_ = nullptr;
  EventMap window_handlers_;
  SIZE initial_size_ = {0, 0};
  SIZE min_size_ = {0, 0};
  SIZE max_size_ = {0, 0};
  RECT maximized_rect_ = {0, 0, 0, 0};
  RECT size_box_ = {0, 0, 0, 0};
  SIZE round_corner_ = {0, 0};
  RECT caption_ = {0, 0, 0, 0};
  HDC paint_dc_ = nullptr;
  std::unique_ptr<IRenderContext> render_context_;
  bool layered_ = true;
  int alpha_ = 255;
  POINT render_offset_ = {0, 0};
  bool first_layout_ = true;
  HWND tooltip_hwnd_ = nullptr;
  TOOLINFOW tool_info_ = {};
  std::wstring tooltip_text_;  // the buffer tool_info_ points into
  Control* focus_ = nullptr;
  Control* hover_ = nullptr;
  Control* event_click_ = nullptr;
  Control* key_down_ = nullptr;
  POINT last_mouse_point_ = {-1, -1};
  Control* touch_capture_ = nullptr;
  POINT last_touch_point_ = {-1, -1};
  Control* pointer_capture_ = nullptr;
  bool handle_pointer_messages_ = true;
  bool mouse_tracking_ = false;
  bool mouse_captured_ = false;
  bool update_needed_ = false;
  std::wstring resource_path_;
  struct DefaultFont {
    HFONT handle = nullptr;
    std::wstring face_name;
    int size = 0;
    bool bold = false;
    bool underline = false;
    bool italic = false;
  } default_font_;
  std::map<std::wstring, std::wstring> classes_;
  std::map<std::wstring, std::vector<Control*>> option_groups_;
  std::vector<IUIMessageFilter*> message_filters_;
  std::vector<IControlFinder*> control_finders_;
  std::vector<Control*> delayed_cleanup_;
  std::map<std::wstring, Control*> name_map_;
  std::unique_ptr<nbase::WeakCallbackFlag> close_flag_;
  WindowShadow shadow_;
  RECT alpha_fix_corner_ = {0, 0, 0, 0};
  bool fake_modal_ = false;
  bool paint_posted_ = false;  // a WM_PAINT we posted has not arrived yet
};

}  // namespace ui

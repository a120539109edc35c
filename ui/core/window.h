#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ui/core/event.h"

namespace ui {

class Box;
class Control;

// What controls need from the window they live in. Controls work without one (a null window):
// every use is guarded, so a tree can be built, sized and painted off-screen. The window base
// implements these on top of its native window; tests use a small double.
class Window {
 public:
  virtual ~Window() = default;

  virtual HWND GetHWND() const = 0;
  // Repaints the rectangle (client coordinates) on the next paint.
  virtual void Invalidate(const RECT& rect) = 0;
  // Asks for a layout pass before the next paint.
  virtual void NeedUpdate() = 0;

  // Registers a subtree added to the tree: its named controls become findable by name.
  virtual bool AttachSubtree(Control* control, Box* parent) = 0;
  // Forgets every reference the window holds to the control (focus, hover, capture, name).
  virtual void ForgetControl(Control* control) = 0;
  // Deletes the control on the window's next private clean-up message (it may still be on the
  // stack of the event being dispatched).
  virtual void AddDelayedCleanup(Control* control) = 0;

  virtual Control* GetFocus() const = 0;
  virtual void SetFocus(Control* control) = 0;
  // The control under the mouse, or null.
  virtual Control* GetHoverControl() const = 0;
  virtual POINT GetLastMousePos() const = 0;

  // The window's skin folder below the resource root, with a trailing separator.
  virtual std::wstring GetResourcePath() const = 0;
  // The window's own class of that name (attribute string), or empty.
  virtual std::wstring GetClassAttributes(const std::wstring& name) const = 0;
  // Defines (or replaces) one of the window's own classes, as its layout file declares them.
  // A window without a class map of its own ignores them.
  virtual void AddClass(const std::wstring& /*name*/, const std::wstring& /*attributes*/) {}

  // Option groups: per group name, the options that belong to it, anywhere in the tree.
  // Joining twice keeps one entry; leaving removes the control from that group only.
  virtual void JoinGroup(const std::wstring& name, Control* control) = 0;
  virtual void LeaveGroup(const std::wstring& name, Control* control) = 0;
  // The members of the group in joining order; empty for an unknown name.
  virtual std::vector<Control*> GroupMembers(const std::wstring& name) const = 0;

  // Makes an EventArgs about control (sender control, GetTickCount, the last mouse point) and
  // hands it to the control's dispatch.
  virtual void NotifyControl(Control* control, EventType type, WPARAM wparam = 0,
                             LPARAM lparam = 0) = 0;
};

}  // namespace ui

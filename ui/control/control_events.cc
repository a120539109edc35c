// Event handlers, dispatch and the default processing of a plain control.

#include "ui/box/box.h"
#include "ui/control/control.h"
#include "ui/core/window.h"

namespace ui {

void Control::AttachEvent(EventType type, const EventHandler& handler) {
  AddEventHandler(&on_event_, type, handler);
}

void Control::AttachXmlEvent(EventType type, const EventHandler& handler) {
  AddEventHandler(&on_xml_event_, type, handler);
}

void Control::DetachEvent(EventType type) { on_event_.erase(type); }

void Control::SendEvent(EventType type, WPARAM wparam, LPARAM lparam, wchar_t key,
                        POINT mouse_point) {
  if (window_ && mouse_point.x == 0 && mouse_point.y == 0) mouse_point = window_->GetLastMousePos();
  EventArgs args = MakeEventArgs(type, this, mouse_point, wparam, lparam);
  args.key = key;
  HandleMessageTemplate(args);
}

void Control::HandleMessageTemplate(EventArgs& args) {
  // Raw kinds are for this control's own processing; events about descendants only pass
  // through (a plain control keeps no handlers for them).
  if (IsRawEvent(args.type) || args.sender != this) {
    HandleMessage(args);
    return;
  }
  // Any handler may delete this control; the weak reference tells, and then nothing here may
  // be touched again.
  std::weak_ptr<nbase::WeakFlag> alive = WeakFlagRef();
  for (EventMap* map : {&on_event_, &on_xml_event_}) {
    bool go_on = RunEventHandlers(*map, args.type, &args);
    if (alive.expired()) return;
    // An "all" handler has the last word over the kind's own handlers.
    if (map->count(kEventAll) != 0) {
      go_on = RunEventHandlers(*map, kEventAll, &args);
      if (alive.expired()) return;
    }
    if (!go_on) return;
  }
  HandleMessage(args);
}

void Control::HandleMessage(EventArgs& args) {
  bool mouse_kind = args.type >= kEventMouseMove && args.type <= kEventMouseScrollWheel;
  if (IsMouseEnabled() || !mouse_kind) {
    bool about_descendant = args.sender != this;
    Control* hover = window_ ? window_->GetHoverControl() : nullptr;
    switch (args.type) {
      case kEventRawContextMenu:
        if (IsEnabled() && IsContextMenuUsed()) {
          if (window_) {
            window_->NotifyControl(this, kEventMouseMenu, args.wparam, args.lparam);
          } else {
            SendEvent(kEventMouseMenu, args.wparam, args.lparam);
          }
          return;
        }
        break;
      case kEventMouseEnter:
        // Moving onto a child must not make the parent flicker: the parent is hot as long as
        // the pointer is anywhere inside it.
        if (about_descendant && !Contains(hover)) return;
        MouseEnter(args);
        break;
      case kEventMouseLeave:
        if (about_descendant && Contains(hover)) return;
        MouseLeave(args);
        break;
      case kEventRawDoubleClick:
      case kEventMouseButtonDown:
        ButtonDown(args);
        return;
      case kEventPointerDown:
        if (IsReceivePointerMsg()) {
          ButtonDown(args);
          return;
        }
        break;
      case kEventMouseButtonUp:
        ButtonUp(args);
        return;
      case kEventPointerUp:
        if (IsReceivePointerMsg()) {
          ButtonUp(args);
          return;
        }
        break;
      case kEventRawSetFocus:
      case kEventRawKillFocus:
        focused_ = args.type == kEventRawSetFocus;
        Invalidate();
        return;
      case kEventSetCursor: {
        LPCTSTR cursor = IDC_ARROW;
        if (cursor_type_ == kCursorHand && IsEnabled()) cursor = IDC_HAND;
        if (cursor_type_ == kCursorIbeam) cursor = IDC_IBEAM;
        ::SetCursor(::LoadCursor(nullptr, cursor));
        return;
      }
      default:
        break;
    }
  }
  // Not consumed: the parent sees it as an event about one of its descendants.
  if (parent_) parent_->HandleMessageTemplate(args);
}

}  // namespace ui

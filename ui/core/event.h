#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ui {

class Control;

// The kinds of UI events. The numbers are fixed: markup, handlers and the window agree on them.
enum EventType {
  kEventRawDoubleClick = 0,
  kEventRawContextMenu = 1,
  kEventRawSetFocus = 2,
  kEventRawKillFocus = 3,
  kEventNone = 4,  // unknown markup names; never raised
  kEventFirst = 5,
  kEventAll = 6,  // never raised; its handlers run for every kind
  kEventKeyFirst = 7,
  kEventKeyDown = 8,
  kEventKeyUp = 9,
  kEventChar = 10,
  kEventSystemKey = 11,
  kEventKeyLast = 12,
  kEventMouseFirst = 13,
  kEventMouseMove = 14,
  kEventMouseEnter = 15,
  kEventMouseLeave = 16,
  kEventMouseHover = 17,
  kEventMouseButtonDown = 18,
  kEventMouseButtonUp = 19,
  kEventMouseRightButtonDown = 20,
  kEventMouseRightButtonUp = 21,
  kEventMouseDoubleClick = 22,
  kEventMouseMenu = 23,
  kEventMouseScrollWheel = 24,
  kEventMouseLast = 25,
  kEventTouchFirst = 26,
  kEventTouchDown = 27,
  kEventTouchMove = 28,
  kEventTouchUp = 29,
  kEventTouchLast = 30,
  kEventPointerFirst = 31,
  kEventPointerDown = 32,
  kEventPointerMove = 33,
  kEventPointerUp = 34,
  kEventPointerLast = 35,
  kEventSetFocus = 36,
  kEventKillFocus = 37,
  kEventWindowSize = 38,
  kEventWindowClose = 39,
  kEventSetCursor = 40,
  kEventClick = 41,
  kEventSelect = 42,
  kEventUnSelect = 43,
  kEventTextChange = 44,
  kEventReturn = 45,
  kEventTab = 46,
  kEventLinkClick = 47,
  kEventImeStartComposition = 48,
  kEventImeEndComposition = 49,
  kEventScrollChange = 50,
  kEventValueChange = 51,
  kEventResize = 52,
  kEventNotify = 53,
  kEventLast = 54,
};

// Raw kinds go to one control's own processing and never reach handlers.
inline bool IsRawEvent(EventType type) { return type >= kEventRawDoubleClick && type <= kEventRawKillFocus; }

// One event, handed by pointer to every handler that sees it.
class EventArgs {
 public:
  EventType type = kEventNone;
  Control* sender = nullptr;  // null for window-level events
  DWORD timestamp = 0;        // GetTickCount() when made
  POINT mouse_point = {0, 0};  // client coordinates
  wchar_t key = 0;             // key code or character of key events
  int wparam = 0;
  LPARAM lparam = 0;
  float pressure = 0;  // pen or touch pressure of pointer events, 0-1
};

// An event about sender (null for window-level events), stamped with GetTickCount().
EventArgs MakeEventArgs(EventType type, Control* sender, POINT mouse_point, WPARAM wparam = 0,
                        LPARAM lparam = 0);

// True lets processing go on, false stops it. Bind object methods with BindWeak: a handler whose
// owner is gone then returns false and so stops the chain.
using EventHandler = std::function<bool(EventArgs*)>;
using EventHandlerList = std::vector<EventHandler>;
using EventMap = std::map<EventType, EventHandlerList>;

// The kind a markup name stands for; kEventNone for anything not in the table (e.g. "click").
EventType ParseEventName(const std::wstring& name);

// Appends handler to map's list for type.
void AddEventHandler(EventMap* map, EventType type, const EventHandler& handler);

// Runs map's list for type in order and stops at the first handler that returns false. False
// if one did; true otherwise, also for a missing or empty list.
bool RunEventHandlers(const EventMap& map, EventType type, EventArgs* args);

}  // namespace ui

#include "ui/core/event.h"

namespace ui {

namespace {

struct EventName {
  const wchar_t* name;
  EventType type;
};

// The only names markup may use; a click has none on purpose (buttons raise it themselves).
constexpr EventName kEventNames[] = {
    {L"all", kEventAll},
    {L"keydown", kEventKeyDown},
    {L"keyup", kEventKeyUp},
    {L"char", kEventChar},
    {L"syskey", kEventSystemKey},
    {L"setfocus", kEventSetFocus},
    {L"killfocus", kEventKillFocus},
    {L"setcursor", kEventSetCursor},
    {L"mousemove", kEventMouseMove},
    {L"mouseenter", kEventMouseEnter},
    {L"mouseleave", kEventMouseLeave},
    {L"mousehover", kEventMouseHover},
    {L"buttondown", kEventMouseButtonDown},
    {L"buttonup", kEventMouseButtonUp},
    {L"rbuttondown", kEventMouseRightButtonDown},
    {L"doubleclick", kEventMouseDoubleClick},
    {L"select", kEventSelect},
    {L"unselect", kEventUnSelect},
    {L"menu", kEventMouseMenu},
    {L"scrollwheel", kEventMouseScrollWheel},
    {L"scrollchange", kEventScrollChange},
    {L"valuechange", kEventValueChange},
    {L"return", kEventReturn},
    {L"tab", kEventTab},
    {L"windowclose", kEventWindowClose},
};

}  // namespace

EventArgs MakeEventArgs(EventType type, Control* sender, POINT mouse_point, WPARAM wparam,
                        LPARAM lparam) {
  EventArgs args;
  args.type = type;
  args.sender = sender;
  args.timestamp = ::GetTickCount();
  args.mouse_point = mouse_point;
  args.wparam = static_cast<int>(wparam);
  args.lparam = lparam;
  return args;
}

EventType ParseEventName(const std::wstring& name) {
  for (const EventName& entry : kEventNames) {
    if (name == entry.name) return entry.type;
  }
  return kEventNone;
}

void AddEventHandler(EventMap* map, EventType type, const EventHandler& handler) {
  (*map)[type].push_back(handler);
}

bool RunEventHandlers(const EventMap& map, EventType type, EventArgs* args) {
  auto found = map.find(type);
  if (found == map.end()) return true;
  // Iterate over a copy: a handler may attach to this very list, or delete the control that
  // owns the map, and neither may pull the vector out from under the loop.
  const EventHandlerList handlers = found->second;
  for (const EventHandler& handler : handlers) {
    if (handler && !handler(args)) return false;
  }
  return true;
}

}  // namespace ui

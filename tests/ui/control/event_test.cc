/*
 * Tests event-name parsing, ordered handler lists and how one markup declaration attaches a
 * handler to several event types. ParseEventName accepts only exact lowercase names and returns
 * kEventNone for anything else. RegisterMarkupHandler splits a space-separated type list and
 * attaches each piece through AttachXmlEvent, so an unknown name such as click ends up under
 * kEventNone.
 */
#include "ui/core/event.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "ui/control/control.h"

namespace ui {
namespace {

// Besides every known name, the table checks near misses: capitals, a leading space, two names in
// one string, and names with no mapping.
TEST(EventNameTest, MarkupNamesAndEverythingElse) {
  struct Case {
    const wchar_t* name;
    EventType type;
  } cases[] = {
      {L"all", kEventAll},           {L"keydown", kEventKeyDown},
      {L"keyup", kEventKeyUp},       {L"char", kEventChar},
      {L"syskey", kEventSystemKey},  {L"setfocus", kEventSetFocus},
      {L"killfocus", kEventKillFocus}, {L"setcursor", kEventSetCursor},
      {L"mousemove", kEventMouseMove}, {L"mouseenter", kEventMouseEnter},
      {L"mouseleave", kEventMouseLeave}, {L"mousehover", kEventMouseHover},
      {L"buttondown", kEventMouseButtonDown}, {L"buttonup", kEventMouseButtonUp},
      {L"rbuttondown", kEventMouseRightButtonDown}, {L"doubleclick", kEventMouseDoubleClick},
      {L"select", kEventSelect},     {L"unselect", kEventUnSelect},
      {L"menu", kEventMouseMenu},    {L"scrollwheel", kEventMouseScrollWheel},
      {L"scrollchange", kEventScrollChange}, {L"valuechange", kEventValueChange},
      {L"return", kEventReturn},     {L"tab", kEventTab},
      {L"windowclose", kEventWindowClose},
      // No click name: markup cannot attach to it. Case and spacing count.
      {L"click", kEventNone},        {L"Click", kEventNone},
      {L"All", kEventNone},          {L"", kEventNone},
      {L" select", kEventNone},      {L"select unselect", kEventNone},
      {L"rbuttonup", kEventNone},    {L"resize", kEventNone},
  };
  for (const Case& c : cases) EXPECT_EQ(c.type, ParseEventName(c.name)) << "name: " << c.name;
  // The fixed numbers markup and handlers agree on.
  EXPECT_EQ(42, ParseEventName(L"select"));
  EXPECT_EQ(43, ParseEventName(L"unselect"));
  EXPECT_EQ(23, ParseEventName(L"menu"));
  EXPECT_EQ(39, ParseEventName(L"windowclose"));
}

// Handlers run in insertion order and the run stops at the first that returns false, so the third
// never runs and the result is false; a missing or empty list counts as success.
TEST(EventListTest, RunsInOrderAndStopsAtTheFirstThatDeclines) {
  EventMap map;
  std::vector<int> ran;
  EventArgs args;
  EXPECT_TRUE(RunEventHandlers(map, kEventClick, &args));  // no list
  AddEventHandler(&map, kEventClick, [&](EventArgs*) { ran.push_back(1); return true; });
  AddEventHandler(&map, kEventClick, [&](EventArgs*) { ran.push_back(2); return false; });
  AddEventHandler(&map, kEventClick, [&](EventArgs*) { ran.push_back(3); return true; });
  EXPECT_FALSE(RunEventHandlers(map, kEventClick, &args));
  EXPECT_EQ((std::vector<int>{1, 2}), ran);
  // operator[] creates an empty handler list for kEventSelect.
  map[kEventSelect];  // an empty list
  EXPECT_TRUE(RunEventHandlers(map, kEventSelect, &args));
}

// How the control builder registers an Event element: each name of the type attribute,
// separated by single spaces, through ParseEventName.
void RegisterMarkupHandler(Control* control, const std::wstring& types,
                           const EventHandler& handler) {
  size_t begin = 0;
  while (begin <= types.size()) {
    // For "select unselect", find hits the space at 6 and yields select; begin becomes 7, find
    // returns npos, min clamps it to 15 and unselect is taken; begin 16 ends the loop. Because the
    // loop also runs when begin equals the size, a trailing space adds an empty name, which parses
    // to kEventNone.
    size_t end = std::min(types.find(L' ', begin), types.size());
    control->AttachXmlEvent(ParseEventName(types.substr(begin, end - begin)), handler);
    begin = end + 1;
  }
}

// Sending kEventClick reaches no handler, because the click handler was filed under kEventNone.
TEST(EventListTest, OneMarkupDeclarationServesEveryNamedKind) {
  Control control;
  std::vector<EventType> seen;
  RegisterMarkupHandler(&control, L"select unselect", [&](EventArgs* args) {
    seen.push_back(args->type);
    return true;
  });
  RegisterMarkupHandler(&control, L"click", [&](EventArgs* args) {
    seen.push_back(args->type);
    return true;
  });
  control.SendEvent(kEventSelect);
  control.SendEvent(kEventUnSelect);
  control.SendEvent(kEventClick);  // "click" went under kEventNone, which is never raised
  EXPECT_EQ((std::vector<EventType>{kEventSelect, kEventUnSelect}), seen);
}

}  // namespace
}  // namespace ui

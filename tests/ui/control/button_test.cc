/*
 * Drives buttons, check boxes and options through a TestWindow by sending the key and mouse events
 * the window would send, then checks which events they raise and how selection and painting
 * follow. Attach places a control in window_. Click moves the reported mouse point inside the
 * control's position before it sends a press and a release, so the release counts as inside.
 * Record hooks click, select and unselect handlers that append the event kind to a vector, and the
 * tests compare those vectors. Option groups are checked through the window's member table.
 */
#include <memory>
#include <vector>

#include "tests/ui/control/test_window.h"
#include "tests/ui/control/text_control_test_support.h"
#include "ui/control/button.h"
#include "ui/control/check_box.h"
#include "ui/control/option.h"

namespace ui {
namespace {

using ui_test::Near;
using ui_test::Surface;
using ui_test::TestWindow;

// The environment is registered during static initialisation, so GDI+ is set up before any test in
// the binary runs; gtest owns the object passed to AddGlobalTestEnvironment.
testing::Environment* const gdiplus_environment =
    testing::AddGlobalTestEnvironment(new ui_test::GdiplusEnvironment);

constexpr RECT kButtonRect = {10, 10, 90, 40};
// kInside lies within kButtonRect, so a control attached with the default rectangle sees the
// window's mouse point as over itself.
constexpr POINT kInside = {30, 20};

class ButtonTest : public ui_test::TextControlTest {
 protected:
  // Places control in the window and gives it the mouse point the window reports.
  void Attach(Control* control, RECT rect = kButtonRect) {
    control->SetWindow(&window_, nullptr, false);
    control->SetPos(rect);
    window_.last_mouse_pos = kInside;
  }
  // A press and release inside the control, as the window delivers them.
  void Click(Control* control) {
    RECT rect = control->GetPos();
    // The point is offset 5 pixels into the control; with kButtonRect this gives (15, 15), which
    // the click test expects in the event arguments.
    window_.last_mouse_pos = POINT{rect.left + 5, rect.top + 5};
    window_.NotifyControl(control, kEventMouseButtonDown);
    window_.NotifyControl(control, kEventMouseButtonUp);
  }
  // Records the kinds of events control raises to its own handlers.
  void Record(Control* control, std::vector<EventType>* events) {
    // Each of the three kinds gets its own handler, so the vector records the order in which a
    // control raises clicks and selection changes.
    for (EventType type : {kEventClick, kEventSelect, kEventUnSelect}) {
      control->AttachEvent(type, [events](EventArgs* args) {
        events->push_back(args->type);
        // Returning true lets dispatch carry on to later handlers and default processing.
        return true;
      });
    }
  }

  TestWindow window_;
};

TEST_F(ButtonTest, SpaceAndReturnActivate) {
  struct Case {
    const char* what;
    wchar_t key;
    bool keyboard_enabled;
    // clicks says whether exactly one recorded event is expected after the key press; a key other
    // than space or return, or a control with keyboard input disabled, must raise nothing.
    bool clicks;
  } cases[] = {
      {"space", VK_SPACE, true, true},
      {"return", VK_RETURN, true, true},
      {"another key", L'A', true, false},
      {"keyboard disabled", VK_SPACE, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Button button;
    Attach(&button);
    button.SetKeyboardEnabled(c.keyboard_enabled);
    std::vector<EventType> events;
    Record(&button, &events);
    // The key is sent straight to the control, so only its own keyboard handling is involved.
    button.SendEvent(kEventKeyDown, 0, 0, c.key);
    EXPECT_EQ(events.size(), c.clicks ? 1u : 0u);
  }
}

TEST_F(ButtonTest, ClickCarriesTheMousePointAndTheTime) {
  Button button;
  Attach(&button);
  POINT point = {0, 0};
  DWORD timestamp = 0;
  int clicks = 0;
  button.AttachClick([&](EventArgs* args) {
    ++clicks;
    point = args->mouse_point;
    timestamp = args->timestamp;
    return true;
  });
  // The tick count is read on both sides of the click, so the event's timestamp must fall between
  // the two readings.
  DWORD before = ::GetTickCount();
  Click(&button);
  DWORD after = ::GetTickCount();
  ASSERT_EQ(clicks, 1);
  EXPECT_EQ(point.x, kButtonRect.left + 5);
  EXPECT_EQ(point.y, kButtonRect.top + 5);
  EXPECT_GE(timestamp, before);
  EXPECT_LE(timestamp, after);

  // Without a window, or disabled, there is nobody to tell.
  Button loose;
  loose.AttachClick([&](EventArgs*) { return ++clicks, true; });
  // A button that was never attached to a window raises no click when activated, and neither does
  // a disabled one, so the count stays at the single click from above.
  loose.Activate();
  button.SetEnabled(false);
  button.Activate();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button.GetTextStyle(), 0x8125u);
}

TEST_F(ButtonTest, CheckBoxClickedTwiceSelectsThenUnselects) {
  CheckBox check_box;
  Attach(&check_box);
  std::vector<EventType> events;
  Record(&check_box, &events);
  // For a check box the recorded events are only select and unselect; no click event appears in
  // the expected list.
  Click(&check_box);
  EXPECT_TRUE(check_box.IsSelected());
  Click(&check_box);
  EXPECT_FALSE(check_box.IsSelected());
  EXPECT_EQ(events, (std::vector<EventType>{kEventSelect, kEventUnSelect}));

  // Set from code without telling anyone, and a repeated value is no change.
  events.clear();
  // A false second argument changes the selection without raising events. Selecting an already
  // selected box raises nothing, even when asked to notify.
  check_box.Selected(true, false);
  EXPECT_TRUE(check_box.IsSelected());
  check_box.Selected(true, true);
  EXPECT_TRUE(events.empty());
  check_box.Selected(false, true);
  EXPECT_EQ(events, (std::vector<EventType>{kEventUnSelect}));
}

TEST_F(ButtonTest, CheckBoxPaintsItsSelectedLooks) {
  struct Case {
    const char* what;
    bool selected;
    bool enabled;
    DWORD background;
    DWORD text;
  } cases[] = {
      {"unselected", false, true, 0xFFFFFF, 0xFF0000},
      {"selected", true, true, 0x00FF00, 0x000000},
      {"selected and disabled", true, false, 0x00FF00, 0x000080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CheckBoxBox check_box;
    check_box.SetAttribute(L"text", L"HM");
    check_box.SetAttribute(L"font", std::to_wstring(big_font_));
    check_box.SetAttribute(L"normaltextcolor", L"red");
    check_box.SetAttribute(L"disabledtextcolor", L"navy");
    check_box.SetAttribute(L"selectedtextcolor", L"black");
    check_box.SetAttribute(L"selectednormalcolor", L"green");
    check_box.SetAttribute(L"selecteddisabledcolor", L"green");
    check_box.SetAttribute(L"selected", c.selected ? L"true" : L"false");
    check_box.SetEnabled(c.enabled);
    // Both colour names are registered only after the attributes have been set, so these cases
    // expect the names to be resolved when the box paints.
    ui::GlobalManager::AddTextColor(L"black", 0xFF000000);
    ui::GlobalManager::AddTextColor(L"navy", 0xFF000080);
    Surface surface(200, 80, 0xFFFFFFFF);
    check_box.SetPos(RECT{0, 0, 200, 80});
    check_box.AlphaPaint(surface.context(), RECT{0, 0, 200, 80});
    // The pixel at (2, 2) is taken as background, and it must match the case's expected colour
    // within a tolerance of 3.
    EXPECT_TRUE(Near(ui_test::Rgb(surface.At(2, 2)), c.background, 3));
    // The ink bounds are measured against that background sample. A box narrower than 20 pixels
    // means no text was painted, and the darkest pixel inside it stands for the text colour.
    RECT ink = surface.InkBounds(surface.At(2, 2), 8);
    ASSERT_GT(ink.right - ink.left, 20) << "no text drawn";
    EXPECT_TRUE(Near(DarkestPixel(surface, ink), c.text, 24))
        << std::hex << DarkestPixel(surface, ink);
  }
}

TEST_F(ButtonTest, OptionsOfAGroupExcludeEachOther) {
  Option first, third;
  // All three share group "g" through the same attribute, whatever their concrete type.
  OptionBox second;  // a group may mix leaf options and option boxes
  Control* options[] = {&first, &second, &third};
  std::vector<EventType> events[3];
  for (int i = 0; i < 3; ++i) {
    options[i]->SetAttribute(L"group", L"g");
    // Each option gets its own 30-pixel-high band, 40 pixels below the previous one, so clicks
    // land on only one of them.
    Attach(options[i], RECT{10, 10 + 40 * i, 90, 40 + 40 * i});
    Record(options[i], &events[i]);
  }
  ASSERT_EQ(window_.GroupMembers(L"g").size(), 3u);
  first.Selected(true, true);
  // Selecting third while first is selected already clears first. The event vectors are then
  // emptied, so only the click on second is judged.
  third.Selected(true, true);
  for (auto& e : events) e.clear();

  Click(&second);
  EXPECT_FALSE(first.IsSelected());
  EXPECT_TRUE(second.IsSelected());
  EXPECT_FALSE(third.IsSelected());
  EXPECT_EQ(events[1], (std::vector<EventType>{kEventClick, kEventSelect}));
  // The first option's events are not checked here. The previously selected third option reports
  // only the unselect.
  EXPECT_EQ(events[2], (std::vector<EventType>{kEventUnSelect}));

  // Choosing the chosen one again keeps it and still tells its handlers.
  events[1].clear();
  Click(&second);
  EXPECT_TRUE(second.IsSelected());
  // A click on the option that is already selected still raises both click and select.
  EXPECT_EQ(events[1], (std::vector<EventType>{kEventClick, kEventSelect}));

  // Leaving the group, by another name or by deletion, frees the window's entry.
  third.SetGroup(L"h");
  EXPECT_EQ(window_.GroupMembers(L"g").size(), 2u);
  EXPECT_EQ(window_.GroupMembers(L"h").size(), 1u);
  {
    Option temporary;
    temporary.SetAttribute(L"group", L"g");
    Attach(&temporary);
    EXPECT_EQ(window_.GroupMembers(L"g").size(), 3u);
  }
  // Destroying the temporary option removes it from the table, which brings the count back to 2.
  EXPECT_EQ(window_.GroupMembers(L"g").size(), 2u);
}

}  // namespace
}  // namespace ui

// The container: ownership and removal of children, visibility passed down, painting of the
// children, hit tests, and how events about the box and its descendants reach handlers.
#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "tests/ui/box/box_test_support.h"
#include "tests/ui/control/test_window.h"
#include "tests/ui/render/render_test_support.h"
#include "ui/box/box.h"
#include "ui/core/global_manager.h"

namespace {

using ui::kDimensionStretch;
using ui_test::AddChildren;
using ui_test::MakeChild;
using ui_test::PlaceBox;

testing::Environment* const gdiplus_environment =
    testing::AddGlobalTestEnvironment(new ui_test::GdiplusEnvironment);

constexpr int S = kDimensionStretch;

// A control that reports its own destruction.
class TrackedControl : public ui::Control {
 public:
  explicit TrackedControl(bool* destroyed) : destroyed_(destroyed) {}
  ~TrackedControl() override { *destroyed_ = true; }

 private:
  bool* destroyed_;
};

TEST(BoxTest, RemovedChildrenAreDeletedAtOnceWithoutAWindowAndLaterWithOne) {
  bool destroyed[3] = {false, false, false};
  ui_test::TestWindow window;  // outlives the box
  ui::HBox box;
  auto children = AddChildren(&box, {new TrackedControl(&destroyed[0]),
                                     new TrackedControl(&destroyed[1])});
  EXPECT_TRUE(box.Remove(children[0]));
  EXPECT_TRUE(destroyed[0]);
  EXPECT_FALSE(box.Remove(children[0]));  // no longer there
  EXPECT_EQ(1u, box.GetCount());

  box.SetWindow(&window, nullptr, false);
  ui::Control* late = new TrackedControl(&destroyed[2]);
  EXPECT_TRUE(box.AddAt(late, 0));
  EXPECT_EQ(late, box.GetItemAt(0));
  EXPECT_EQ(&window, late->GetWindow());
  EXPECT_EQ(&box, late->GetParent());
  EXPECT_EQ(std::vector<ui::Control*>{late}, window.attached);

  // With a window the children may still be on the stack of an event: the window deletes them.
  box.RemoveAll();
  EXPECT_EQ(0u, box.GetCount());
  EXPECT_FALSE(destroyed[1]);
  EXPECT_FALSE(destroyed[2]);
  ASSERT_EQ((std::vector<ui::Control*>{late, children[1]}), window.delayed_cleanup);
  for (ui::Control* control : window.delayed_cleanup) delete control;
  EXPECT_TRUE(destroyed[1] && destroyed[2]);
}

TEST(BoxTest, ChildrenAreKeptWhenTheBoxDoesNotOwnThem) {
  bool destroyed = false;
  TrackedControl child(&destroyed);
  {
    ui::Box box;
    box.SetAutoDestroy(false);
    box.Add(&child);
    EXPECT_TRUE(box.Remove(&child));
    box.Add(&child);
  }
  EXPECT_FALSE(destroyed);
}

TEST(BoxTest, IndexOperationsRefuseBadIndices) {
  ui::VBox box;
  auto children = AddChildren(&box, {MakeChild(10, 10), MakeChild(10, 10)});
  ui::Control* stray = MakeChild(1, 1);
  EXPECT_FALSE(box.Add(nullptr));
  EXPECT_FALSE(box.AddAt(stray, 3));
  EXPECT_EQ(nullptr, box.GetItemAt(2));
  EXPECT_EQ(-1, box.GetItemIndex(stray));
  EXPECT_FALSE(box.RemoveAt(2));
  EXPECT_TRUE(box.SetItemIndex(children[1], 0));
  EXPECT_EQ(0, box.GetItemIndex(children[1]));
  EXPECT_EQ(1, box.GetItemIndex(children[0]));
  delete stray;
}

TEST(BoxTest, VisibilityAndEnabledStateReachTheChildren) {
  ui::VBox outer;
  auto* inner = new ui::VBox;
  outer.Add(inner);
  ui::Control* leaf = MakeChild(10, 10);
  inner->Add(leaf);

  outer.SetVisible(false);
  EXPECT_FALSE(leaf->IsVisible());
  // A child added to a hidden box is hidden with it.
  ui::Control* added = MakeChild(10, 10);
  inner->Add(added);
  EXPECT_FALSE(added->IsVisible());
  outer.SetVisible(true);
  EXPECT_TRUE(leaf->IsVisible());
  EXPECT_TRUE(added->IsVisible());

  // A child hidden on its own stays hidden when its box shows again.
  leaf->SetVisible(false);
  outer.SetVisible(false);
  outer.SetVisible(true);
  EXPECT_FALSE(leaf->IsVisible());

  outer.SetEnabled(false);
  EXPECT_FALSE(added->IsEnabled());
  outer.SetEnabled(true);
  EXPECT_TRUE(added->IsEnabled());
}

TEST(BoxTest, AttributesGoToTheLayoutFirst) {
  ui::HBox box;
  box.SetAttribute(L"padding", L"1,2,3,4");
  box.SetAttribute(L"childmargin", L"6");
  box.SetAttribute(L"mousechild", L"false");
  box.SetAttribute(L"width", L"120");
  EXPECT_EQ((RECT{1, 2, 3, 4}), box.GetLayout()->GetPadding());
  EXPECT_EQ(6, box.GetLayout()->GetChildMargin());
  EXPECT_FALSE(box.IsMouseChildEnabled());
  EXPECT_EQ(120, box.GetFixedWidth());
  box.SetPos(RECT{10, 10, 130, 60});
  EXPECT_EQ((RECT{11, 12, 127, 56}), box.GetPaddingPos());
}

TEST(BoxTest, PaintsVisibleChildrenInOrderWithinTheDirtyRect) {
  ui::GlobalManager::AddTextColor(L"box_test_red", 0xFFFF0000);
  ui::GlobalManager::AddTextColor(L"box_test_blue", 0xFF0000FF);
  ui::GlobalManager::AddTextColor(L"box_test_green", 0xFF00FF00);
  ui::HBox box;
  ui::Control* red = MakeChild(50, S);
  red->SetBkColor(L"box_test_red");
  ui::Control* blue = MakeChild(50, S);
  blue->SetBkColor(L"box_test_blue");
  ui::Control* hidden = MakeChild(S, S);
  hidden->SetBkColor(L"box_test_green");
  hidden->SetAttribute(L"float", L"true");
  hidden->SetVisible(false);
  ui::Control* over = MakeChild(20, 20);  // floats over red: painted after it
  over->SetBkColor(L"box_test_blue");
  over->SetAttribute(L"float", L"true");
  AddChildren(&box, {red, blue, hidden, over});
  PlaceBox(&box, 100, 40);

  ui_test::Surface surface(100, 40, 0xFFFFFFFF);
  RECT dirty = {0, 0, 70, 40};  // the right 30 pixels are not repainted
  box.AlphaPaint(surface.context(), dirty);
  EXPECT_EQ(0xFF0000FFu, surface.At(5, 5));      // over, on top of red
  EXPECT_EQ(0xFFFF0000u, surface.At(30, 30));    // red
  EXPECT_EQ(0xFF0000FFu, surface.At(60, 20));    // blue, inside the dirty rect
  EXPECT_EQ(0xFFFFFFFFu, surface.At(80, 20));    // blue, outside it
}

TEST(BoxTest, HitTestFindsTheTopmostChildUnlessChildrenTakeNoMouse) {
  ui::Box box;
  ui::Control* under = MakeChild(S, S);
  ui::Control* over = MakeChild(20, 20);
  AddChildren(&box, {under, over});
  PlaceBox(&box, 100, 100);
  auto hit = [](ui::Control* control, void*) { return control; };
  struct Case {
    POINT point;
    bool mouse_child;
    ui::Control* expected;
  } cases[] = {{{5, 5}, true, over}, {{50, 50}, true, under}, {{5, 5}, false, &box},
               {{150, 5}, true, nullptr}};
  for (Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << " " << c.mouse_child);
    box.SetMouseChildEnabled(c.mouse_child);
    EXPECT_EQ(c.expected, box.FindControl(hit, &c.point, ui::kFindHitTest | ui::kFindTopFirst));
  }
}

// Events a child raises climb to the boxes above it; a box's bubbled handler that returns
// false keeps the event from the box's own processing, and so from the boxes further up.
TEST(BoxDispatchTest, BubbledHandlersSeeAChildsClickAndFalseStopsTheClimb) {
  for (bool middle_goes_on : {true, false}) {
    SCOPED_TRACE(middle_goes_on);
    ui::VBox top;
    auto* middle = new ui::HBox;
    top.Add(middle);
    ui::Control* child = MakeChild(10, 10);
    middle->Add(child);

    std::vector<std::pair<std::string, ui::Control*>> seen;
    middle->AttachBubbledEvent(ui::kEventClick, [&](ui::EventArgs* args) {
      seen.push_back({"middle", args->sender});
      return middle_goes_on;
    });
    top.AttachBubbledEvent(ui::kEventAll, [&](ui::EventArgs* args) {
      seen.push_back({"top", args->sender});
      return true;
    });
    child->SendEvent(ui::kEventClick);

    std::vector<std::pair<std::string, ui::Control*>> expected = {{"middle", child}};
    if (middle_goes_on) expected.push_back({"top", child});
    EXPECT_EQ(expected, seen);
  }
}

TEST(BoxDispatchTest, OwnFalseHandlerSkipsMarkupHandlersButNotBubbledOnes) {
  struct Case {
    bool own_result;
    bool all_result_present;
    std::vector<std::string> expected;
  } cases[] = {
      {true, false, {"own", "markup", "bubbled", "parent"}},
      {false, false, {"own", "bubbled", "parent"}},
      // The kEventAll list's result replaces the kind's: processing goes on.
      {false, true, {"own", "all", "markup", "bubbled", "parent"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.own_result << c.all_result_present);
    ui::VBox parent;
    auto* box = new ui::HBox;
    parent.Add(box);
    std::vector<std::string> seen;
    auto note = [&seen](const char* name, bool result) {
      return [&seen, name, result](ui::EventArgs*) {
        seen.push_back(name);
        return result;
      };
    };
    box->AttachEvent(ui::kEventSelect, note("own", c.own_result));
    if (c.all_result_present) box->AttachEvent(ui::kEventAll, note("all", true));
    box->AttachXmlEvent(ui::kEventSelect, note("markup", true));
    box->AttachBubbledEvent(ui::kEventSelect, note("bubbled", true));
    parent.AttachBubbledEvent(ui::kEventSelect, note("parent", true));
    box->SendEvent(ui::kEventSelect);
    EXPECT_EQ(c.expected, seen);
  }
}

TEST(BoxDispatchTest, HandlerThatDeletesTheBoxEndsTheDispatch) {
  auto* box = new ui::HBox;
  int later_handlers = 0;
  box->AttachEvent(ui::kEventSelect, [box](ui::EventArgs*) {
    delete box;
    return true;
  });
  box->AttachEvent(ui::kEventAll, [&](ui::EventArgs*) { return ++later_handlers, true; });
  box->AttachXmlEvent(ui::kEventSelect, [&](ui::EventArgs*) { return ++later_handlers, true; });
  box->AttachBubbledEvent(ui::kEventSelect, [&](ui::EventArgs*) { return ++later_handlers, true; });
  box->SendEvent(ui::kEventSelect);
  EXPECT_EQ(0, later_handlers);
}

// The pointer moving between a box and its child raises enter and leave events about the child.
// They climb through the box's bubbled handlers, and the box's hot look stays on while the
// pointer is anywhere inside it; a late enter with the pointer gone does not light it.
TEST(BoxDispatchTest, EnterAndLeaveOfAChildDoNotToggleTheParentsHotState) {
  ui::GlobalManager::AddTextColor(L"box_test_hot", 0xFF336699);
  ui_test::TestWindow window;
  ui::HBox box;
  box.SetWindow(&window, nullptr, false);
  box.SetStateColor(ui::kControlStateHot, L"box_test_hot");
  ui::Control* child = MakeChild(10, 10);
  box.Add(child);
  PlaceBox(&box, 100, 100);
  window.hover = &box;
  window.NotifyControl(&box, ui::kEventMouseEnter);
  ASSERT_EQ(ui::kControlStateHot, box.GetState());

  std::vector<ui::EventType> bubbled;
  box.AttachBubbledEvent(ui::kEventAll, [&](ui::EventArgs* args) {
    if (args->sender == child) bubbled.push_back(args->type);
    return true;
  });
  window.hover = child;
  window.NotifyControl(child, ui::kEventMouseEnter);
  EXPECT_EQ(ui::kControlStateHot, child->GetState());
  EXPECT_EQ(ui::kControlStateHot, box.GetState());
  window.hover = &box;
  window.NotifyControl(child, ui::kEventMouseLeave);
  EXPECT_EQ(ui::kControlStateNormal, child->GetState());
  EXPECT_EQ(ui::kControlStateHot, box.GetState());
  EXPECT_EQ((std::vector<ui::EventType>{ui::kEventMouseEnter, ui::kEventMouseLeave}), bubbled);

  // The pointer left the window altogether; an enter of the child arriving now changes nothing.
  window.hover = nullptr;
  window.NotifyControl(&box, ui::kEventMouseLeave);
  ASSERT_EQ(ui::kControlStateNormal, box.GetState());
  window.NotifyControl(child, ui::kEventMouseEnter);
  EXPECT_EQ(ui::kControlStateNormal, box.GetState());
}

}  // namespace

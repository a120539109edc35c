/*
 * Checks how Control dispatches an event: handlers attached in code, handlers attached from
 * markup, then the control's default processing. The checks cover what stops that chain, how mouse
 * events move a control between normal, hot, pushed and disabled states, and how events bubble to
 * a parent Box. Record builds handlers that log a name and return a fixed answer, so each case
 * compares the log against the order expected. ActivatedControl counts activations, showing when a
 * press and release become a click. Most tests call HandleMessageTemplate with hand-made
 * EventArgs, so sender and mouse point can be set directly. BubblingTest builds a parent Box with
 * one child inside a TestWindow whose hover pointer decides where the pointer is.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/callback.h"
#include "tests/ui/control/control_test_support.h"
#include "tests/ui/control/test_window.h"
#include "ui/box/box.h"
#include "ui/control/control.h"

namespace ui {
namespace {

using ui_test::ControlTest;
using ui_test::TestWindow;

// A control that counts its activations, as a button would click.
class ActivatedControl : public Control {
 public:
  // The count replaces the base activation, so a test sees when a press and a release form a
  // click.
  void Activate() override { ++activations; }
  int activations = 0;
};

EventHandler Record(std::vector<std::string>* log, const std::string& name, bool result) {
  // The name and the answer are captured by value, so the handler stays valid after the caller's
  // strings go away.
  return [log, name, result](EventArgs*) {
    log->push_back(name);
    return result;
  };
}

TEST_F(ControlTest, DispatchOrderAndStops) {
  // Default processing of a button-down is visible as the pushed state.
  struct Case {
    const char* what;
    std::function<void(Control*, std::vector<std::string>*)> attach;
    std::vector<std::string> expected_log;
    // Default processing ran exactly when the control ends up pushed. In each stage the all-kinds
    // handlers run after the kind handlers, even when one of those declined, and the last answer
    // decides whether the next stage runs.
    bool default_ran;
  } cases[] = {
      {"all go on", [](Control* c, std::vector<std::string>* log) {
         c->AttachEvent(kEventMouseButtonDown, Record(log, "kind", true));
         c->AttachEvent(kEventAll, Record(log, "all", true));
         c->AttachXmlEvent(kEventMouseButtonDown, Record(log, "xml kind", true));
         c->AttachXmlEvent(kEventAll, Record(log, "xml all", true));
       },
       {"kind", "all", "xml kind", "xml all"}, true},
      {"a declining handler stops markup and default", [](Control* c, std::vector<std::string>* log) {
         // After the first handler declines, the second handler of the same kind is skipped. With
         // no all-kinds handler to answer true, the markup handlers and the default are skipped
         // too.
         c->AttachEvent(kEventMouseButtonDown, Record(log, "kind", false));
         c->AttachEvent(kEventMouseButtonDown, Record(log, "kind 2", true));
         c->AttachXmlEvent(kEventMouseButtonDown, Record(log, "xml kind", true));
       },
       {"kind"}, false},
      {"all's true after a false goes on", [](Control* c, std::vector<std::string>* log) {
         c->AttachEvent(kEventMouseButtonDown, Record(log, "kind", false));
         c->AttachEvent(kEventAll, Record(log, "all", true));
         c->AttachXmlEvent(kEventMouseButtonDown, Record(log, "xml kind", true));
       },
       {"kind", "all", "xml kind"}, true},
      {"all's false after a true stops", [](Control* c, std::vector<std::string>* log) {
         c->AttachEvent(kEventMouseButtonDown, Record(log, "kind", true));
         c->AttachEvent(kEventAll, Record(log, "all", false));
         c->AttachXmlEvent(kEventMouseButtonDown, Record(log, "xml kind", true));
       },
       {"kind", "all"}, false},
      {"a declining markup handler stops the default", [](Control* c, std::vector<std::string>* log) {
         c->AttachXmlEvent(kEventMouseButtonDown, Record(log, "xml kind", false));
         c->AttachXmlEvent(kEventAll, Record(log, "xml all", true));
       },
       {"xml kind", "xml all"}, true},
      {"handlers of other kinds stay quiet", [](Control* c, std::vector<std::string>* log) {
         // Handlers for other kinds, including a markup handler for kEventNone, are never called
         // for a button-down.
         c->AttachEvent(kEventClick, Record(log, "click", false));
         c->AttachXmlEvent(kEventNone, Record(log, "none", false));
       },
       {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Control control;
    std::vector<std::string> log;
    c.attach(&control, &log);
    control.SendEvent(kEventMouseButtonDown);
    EXPECT_EQ(c.expected_log, log);
    EXPECT_EQ(c.default_ran, control.GetState() == kControlStatePushed);
  }
}

TEST_F(ControlTest, RawKindsAndEventsAboutOthersSkipTheHandlers) {
  Control control;
  Control other;
  std::vector<std::string> log;
  control.AttachEvent(kEventRawSetFocus, Record(&log, "raw", false));
  control.AttachEvent(kEventAll, Record(&log, "all", false));
  control.AttachEvent(kEventMouseButtonDown, Record(&log, "down", false));
  // Raw kinds bypass every handler, even the all-kinds one, and go straight to default processing,
  // which sets focus here.
  control.SendEvent(kEventRawSetFocus);
  EXPECT_TRUE(control.IsFocused());
  EventArgs about_other;
  about_other.type = kEventMouseButtonDown;
  about_other.sender = &other;
  // An event whose sender is another control skips this control's handlers but still gets default
  // processing, which leaves the control pushed.
  control.HandleMessageTemplate(about_other);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(kControlStatePushed, control.GetState());
}

TEST_F(ControlTest, AHandlerThatDeletesTheControlEndsDispatch) {
  auto* control = new Control;
  std::vector<std::string> log;
  control->AttachEvent(kEventMouseButtonDown, [control, &log](EventArgs*) {
    log.push_back("deleting");
    // After the handler deletes the control, dispatch must not touch it again, so neither the
    // all-kinds handler nor the markup handler runs.
    delete control;
    return true;  // would go on, but there is nothing left to go on with
  });
  control->AttachEvent(kEventAll, Record(&log, "all", true));
  control->AttachXmlEvent(kEventMouseButtonDown, Record(&log, "xml", true));
  control->SendEvent(kEventMouseButtonDown);
  EXPECT_EQ(std::vector<std::string>{"deleting"}, log);
}

TEST_F(ControlTest, AWeakHandlerOfAGoneOwnerStopsTheChain) {
  Control control;
  std::vector<std::string> log;
  auto owner = std::make_unique<nbase::WeakCallbackFlag>();
  control.AttachEvent(kEventMouseButtonDown, owner->BindWeak([&log](EventArgs*) {
    log.push_back("owner");
    return true;
  }));
  control.AttachXmlEvent(kEventMouseButtonDown, Record(&log, "xml", true));
  // Resetting the flag leaves a handler whose owner is gone. Calling it counts as a decline, so
  // the markup handler and the default are both skipped and the control stays normal.
  owner.reset();
  control.SendEvent(kEventMouseButtonDown);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(kControlStateNormal, control.GetState());
}

TEST_F(ControlTest, MouseStates) {
  const RECT kRect = {10, 10, 50, 30};
  const POINT kInside = {20, 20};
  const POINT kOutside = {5, 5};
  struct Step {
    EventType type;
    POINT point;
  };
  struct Case {
    const char* what;
    std::function<void(Control*)> setup;
    std::vector<Step> steps;
    ControlStateType state;
    // hot_alpha is the hot fade value: it stays 0 when the pointer merely enters and is 255 right
    // after a release inside.
    int hot_alpha;
    int activations;
  } cases[] = {
      {"enter", nullptr, {{kEventMouseEnter, kInside}}, kControlStateHot, 0, 0},
      {"enter, leave", nullptr, {{kEventMouseEnter, kInside}, {kEventMouseLeave, kOutside}},
       kControlStateNormal, 0, 0},
      {"down", nullptr, {{kEventMouseButtonDown, kInside}}, kControlStatePushed, 0, 0},
      {"click", nullptr, {{kEventMouseButtonDown, kInside}, {kEventMouseButtonUp, kInside}},
       kControlStateHot, 255, 1},
      {"released outside", nullptr,
       {{kEventMouseButtonDown, kInside}, {kEventMouseButtonUp, kOutside}}, kControlStateNormal, 0,
       0},
      {"double click presses", nullptr,
       {{kEventRawDoubleClick, kInside}, {kEventMouseButtonUp, kInside}}, kControlStateHot, 255, 1},
      {"up without down", nullptr, {{kEventMouseButtonUp, kInside}}, kControlStateNormal, 0, 0},
      {"pen tap", nullptr, {{kEventPointerDown, kInside}, {kEventPointerUp, kInside}},
       kControlStateNormal, 0, 1},
      {"pen ignored without receivepointer",
       [](Control* c) { c->SetAttribute(L"receivepointer", L"false"); },
       {{kEventPointerDown, kInside}, {kEventPointerUp, kInside}}, kControlStateNormal, 0, 0},
      {"disabled", [](Control* c) { c->SetEnabled(false); },
       {{kEventMouseEnter, kInside}, {kEventMouseButtonDown, kInside},
        {kEventMouseButtonUp, kInside}},
       kControlStateDisabled, 0, 0},
      {"mouse disabled", [](Control* c) { c->SetMouseEnabled(false); },
       {{kEventMouseEnter, kInside}, {kEventMouseButtonDown, kInside},
        {kEventMouseButtonUp, kInside}},
       kControlStateNormal, 0, 0},
      {"enabled again", [](Control* c) {
         // Enabling the control again puts it back to normal rather than restoring the hot state
         // it had before being disabled.
         c->SetAttribute(L"state", L"hot");
         c->SetEnabled(false);
         c->SetEnabled(true);
       },
       {}, kControlStateNormal, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ActivatedControl control;
    control.SetPos(kRect);
    if (c.setup) c.setup(&control);
    for (const Step& step : c.steps) {
      // Each step builds fresh arguments with the control as sender, so the control treats them as
      // events about itself.
      EventArgs args;
      args.type = step.type;
      args.sender = &control;
      args.mouse_point = step.point;
      control.HandleMessageTemplate(args);
    }
    EXPECT_EQ(c.state, control.GetState());
    EXPECT_EQ(c.hot_alpha, control.GetHotAlpha());
    EXPECT_EQ(c.activations, control.activations);
    // Mouse focus may stay set only while the control is pushed.
    EXPECT_FALSE(control.IsMouseFocused() && c.state != kControlStatePushed);
  }
}

TEST_F(ControlTest, ContextMenuGoesThroughTheWindow) {
  TestWindow window;
  Control control;
  control.SetWindow(&window);
  std::vector<std::string> log;
  control.AttachEvent(kEventMouseMenu, Record(&log, "menu", true));
  control.SendEvent(kEventRawContextMenu);
  // Without the menu attribute, a raw context-menu event does not become a menu event.
  EXPECT_TRUE(log.empty());  // no context menu in use
  control.SetAttribute(L"menu", L"true");
  control.SendEvent(kEventRawContextMenu);
  EXPECT_EQ(std::vector<std::string>{"menu"}, log);
  // The window is notified of the menu event as well as the control's own handlers.
  EXPECT_EQ(std::vector<EventType>{kEventMouseMenu}, window.notified);
}

// Events a child does not consume climb to its parent, which sees them as about a descendant.
class BubblingTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    parent_ = std::make_unique<Box>();
    // The last argument to SetWindow is true only for the parent; hotcolor gives the parent a hot
    // look the tests can observe.
    parent_->SetWindow(&window_, nullptr, true);
    parent_->SetPos(RECT{0, 0, 100, 100});
    parent_->SetAttribute(L"hotcolor", L"red");
    child_ = new Control;
    // Add takes the child, so parent_ deletes it and child_ must not be freed separately.
    parent_->Add(child_);
    child_->SetPos(RECT{10, 10, 50, 50});
  }
  void Send(Control* sender, EventType type) {
    EventArgs args;
    args.type = type;
    args.sender = sender;
    // The point (20, 20) lies inside both the parent and the child.
    args.mouse_point = POINT{20, 20};
    sender->HandleMessageTemplate(args);
  }

  TestWindow window_;  // outlives the tree
  std::unique_ptr<Box> parent_;
  Control* child_ = nullptr;  // owned by parent_
};

TEST_F(BubblingTest, EnterAndLeaveOfAChildKeepTheParentHotWhileThePointerIsInside) {
  // The pointer comes into the parent, then moves onto the child and back.
  window_.hover = parent_.get();
  // window_.hover stands for the control under the pointer; the bubbling code compares the event
  // against it.
  Send(parent_.get(), kEventMouseEnter);
  EXPECT_EQ(kControlStateHot, parent_->GetState());
  window_.hover = child_;
  Send(child_, kEventMouseEnter);
  EXPECT_EQ(kControlStateHot, child_->GetState());
  window_.hover = parent_.get();
  // When the child is left for the parent, the parent stays hot because the pointer is still over
  // it.
  Send(child_, kEventMouseLeave);
  EXPECT_EQ(kControlStateHot, parent_->GetState());
  // Leaving the child straight out of the parent ends the parent's hot look too.
  window_.hover = child_;
  Send(child_, kEventMouseEnter);
  window_.hover = nullptr;
  // With hover cleared, the child's leave also takes the parent back to normal.
  Send(child_, kEventMouseLeave);
  EXPECT_EQ(kControlStateNormal, parent_->GetState());
  // An enter of the child while the pointer is already elsewhere does not light the parent.
  Send(child_, kEventMouseEnter);
  EXPECT_EQ(kControlStateNormal, parent_->GetState());
}

TEST_F(BubblingTest, AMouseDisabledChildPassesPressesToItsParent) {
  Send(child_, kEventMouseButtonDown);
  EXPECT_EQ(kControlStatePushed, child_->GetState());
  // A press the child handles itself does not reach the parent.
  EXPECT_EQ(kControlStateNormal, parent_->GetState());  // consumed by the child
  // The release ends the child's press before mouse input is switched off.
  Send(child_, kEventMouseButtonUp);
  child_->SetMouseEnabled(false);
  // With mouse input off, the child's press climbs to the parent, which becomes pushed.
  Send(child_, kEventMouseButtonDown);
  EXPECT_EQ(kControlStatePushed, parent_->GetState());
}

}  // namespace
}  // namespace ui

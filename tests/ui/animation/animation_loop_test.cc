// Animations and the timer service running on a real UI message loop under Wine.
#include <windows.h>

#include <mmsystem.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "gtest/gtest.h"
#include "tests/ui/animation/ui_loop_fixture.h"
#include "ui/animation/animation_manager.h"
#include "ui/animation/frame_timer.h"
#include "ui/animation/timer_manager.h"

namespace {

// One recorded change of a driven value. time_ms comes from the performance-counter clock, the
// same clock the tests read for their start times, so differences give elapsed milliseconds.
struct Report {
  double time_ms;
  int value;
};

// Stands in for a control: holds what the animations drive and records each change with its
// time.
class FakeControl : public ui::AnimationTarget {
 public:
  // The manager is given this control as its target on construction, so every setter below is what
  // its players drive. estimate is only handed back by EstimateSize; the default {0, 0} suits
  // tests without a slide.
  explicit FakeControl(SIZE estimate = {0, 0}) : estimate_(estimate) { manager.Init(this); }

  int GetAlpha() const override { return alpha; }
  void SetAlpha(int value) override { Record(&alpha, &alpha_reports, value); }
  int GetHotAlpha() const override { return hot_alpha; }
  // on_hot runs after Record, so a hook already sees the new hot_alpha and the report that carries
  // it.
  void SetHotAlpha(int value) override {
    Record(&hot_alpha, &hot_reports, value);
    if (on_hot) on_hot(value);
  }
  int GetFixedWidth() const override { return width; }
  void SetFixedWidth(int value) override { Record(&width, &width_reports, value); }
  int GetFixedHeight() const override { return height; }
  void SetFixedHeight(int value) override { Record(&height, &height_reports, value); }
  int GetRenderOffsetX() const override { return offset_x; }
  void SetRenderOffsetX(int value) override { Record(&offset_x, &offset_x_reports, value); }
  int GetRenderOffsetY() const override { return offset_y; }
  void SetRenderOffsetY(int value) override { Record(&offset_y, &offset_y_reports, value); }
  SIZE EstimateSize() override { return estimate_; }
  bool IsVisible() const override { return visible; }
  // Visibility bypasses Record: changes go only to visible_calls and on_visible, and never fire
  // on_report.
  void SetVisible(bool value) override {
    visible = value;
    visible_calls.push_back(value);
    if (on_visible) on_visible(value);
  }

  static double Now() { return ui_test::NowMs(); }

  // A control starts shown and opaque (alpha 255, visible true); width and height start at -1.
  int alpha = 255, hot_alpha = 0, width = -1, height = -1, offset_x = 0, offset_y = 0;
  bool visible = true;
  std::vector<Report> hot_reports, alpha_reports, width_reports, height_reports;
  std::vector<Report> offset_x_reports, offset_y_reports;
  std::vector<bool> visible_calls;
  std::function<void(int)> on_hot;
  std::function<void(bool)> on_visible;
  std::function<void()> on_report;  // after any driven value changed
  ui::AnimationManager manager;  // last: destroyed first, with its players

 private:
  // The field is stored and the report pushed before on_report runs, so a hook that reads either
  // one sees the new value.
  void Record(int* field, std::vector<Report>* reports, int value) {
    *field = value;
    reports->push_back({Now(), value});
    if (on_report) on_report();
  }

  SIZE estimate_;
};

class AnimationLoopTest : public ui_test::UiLoopTest {};

// start is taken before MouseEnter, so each report time is measured from the moment the fade was
// asked for.
TEST_F(AnimationLoopTest, HotFadeReaches255OnceAndNotBefore250Ms) {
  FakeControl control;
  control.manager.SetFadeHot(true);
  control.on_hot = [&](int value) {
    if (value == 255) PostDelayed([this] { Quit(); }, 100);  // catch a late second report
  };
  double start = NowMs();
  control.manager.MouseEnter();
  RunLoop();

  ASSERT_FALSE(control.hot_reports.empty());
  int reports_of_255 = 0;
  int previous = -1;
  for (const Report& report : control.hot_reports) {
    // Strictly greater, so a repeated value fails here as well, a second 255 included; previous
    // starts at -1 so a first report of 0 passes.
    EXPECT_GT(report.value, previous) << "values only grow";
    previous = report.value;
    if (report.value == 255) {
      ++reports_of_255;
      // 250 ms is the hot fade's total time, the same figure the player test uses.
      EXPECT_GE(report.time_ms - start, 250.0);
      EXPECT_LT(report.time_ms - start, 5000.0);  // loose: a loaded machine must pass
    }
  }
  EXPECT_EQ(reports_of_255, 1);
  EXPECT_EQ(control.hot_reports.back().value, 255);
  // A smooth fade, not a jump: several intermediate values on the way.
  EXPECT_GE(control.hot_reports.size(), 3u);
}

// The leave comes 120 ms in, before the 250 ms fade can finish, so it lands half-way through the
// forward run.
TEST_F(AnimationLoopTest, LeavingHalfWayRunsBackFromTheCurrentHotAlpha) {
  FakeControl control;
  control.manager.SetFadeHot(true);
  int alpha_at_leave = -1;
  size_t reports_at_leave = 0;
  control.on_hot = [&](int value) {
    // alpha_at_leave stays -1 until the leave, so a 0 reported by the forward run cannot end the
    // loop early.
    if (alpha_at_leave >= 0 && value == 0) Quit();
  };
  control.manager.MouseEnter();
  // The report count is captured just before MouseLeave, so every report from reports_at_leave
  // onward belongs to the backward run.
  PostDelayed([&] {
    alpha_at_leave = control.hot_alpha;
    reports_at_leave = control.hot_reports.size();
    control.manager.MouseLeave();
  }, 120);
  RunLoop();

  ASSERT_GT(alpha_at_leave, 0) << "the fade had started";
  ASSERT_GT(control.hot_reports.size(), reports_at_leave);
  // Backward from where it was: every later value is below the one before, the first included.
  int previous = alpha_at_leave;
  // Because previous starts at alpha_at_leave, a backward run that restarted from 255 or jumped
  // would fail on its first value.
  for (size_t i = reports_at_leave; i < control.hot_reports.size(); ++i) {
    EXPECT_LT(control.hot_reports[i].value, previous) << "report " << i;
    previous = control.hot_reports[i].value;
  }
  EXPECT_EQ(control.hot_reports.back().value, 0);
}

// The owner is destroyed 40 ms into a 250 ms fade; quitting at 500 ms leaves time for any of the
// remaining ticks to show up.
TEST_F(AnimationLoopTest, DestroyingTheOwnerStopsFurtherCallbacks) {
  auto control = std::make_unique<FakeControl>();
  control->manager.SetFadeHot(true);
  int calls_after_destruction = 0;
  bool destroyed = false;
  control->on_hot = [&](int) {
    if (destroyed) ++calls_after_destruction;
  };
  control->manager.MouseEnter();
  PostDelayed([&] {
    EXPECT_LT(control->hot_alpha, 255) << "the fade should still be running";
    // destroyed is set only after reset returns, so on_hot calls made during destruction itself
    // are not counted.
    control.reset();
    destroyed = true;
  }, 40);
  PostDelayed([this] { Quit(); }, 500);
  RunLoop();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(calls_after_destruction, 0);
  // The dead player's timer was dropped, and with it the system timer.
  EXPECT_EQ(ui::TimerManager::GetInstance()->GetPendingTimerCount(), 0u);
  EXPECT_EQ(ui::TimerManager::GetInstance()->GetSystemTimerId(), 0u);
}

TEST_F(AnimationLoopTest, DisappearPlaysBackwardThenHides) {
  // The estimate's width of 80 is what the slide is expected to start from, as checked at
  // slide->GetStartValue().
  FakeControl control({80, 30});
  control.manager.SetFadeInOutX(true, false);
  control.manager.SetFadeAlpha(true);
  // Switching the alpha fade on already drives alpha, before any Appear.
  ASSERT_FALSE(control.alpha_reports.empty());
  EXPECT_EQ(control.alpha_reports.back().value, 0) << "switching the alpha fade on hides";
  control.visible = false;  // as a control is before its first fade-in
  control.on_visible = [&](bool visible) {
    if (!visible) Quit();
  };
  int phase = 0;
  control.manager.Appear();
  // Appear first, then disappear once the slide is back at 0.
  ui::AnimationPlayer* slide = control.manager.GetAnimationPlayer(ui::kAnimationInoutXFromLeft);
  ASSERT_NE(slide, nullptr);
  // 80 here is the width from the control's estimate {80, 30}.
  EXPECT_EQ(slide->GetStartValue(), 80);
  // phase turns 1 only when Disappear is called; if a hide ends the loop before then, the phase
  // check after the loop fails.
  PostDelayed([&] {
    phase = 1;
    control.manager.Disappear();
  }, 1000);
  RunLoop();

  EXPECT_EQ(phase, 1);
  // Exactly one show from Appear and one hide at the end of Disappear; a hide during the appear,
  // or a second show, would change this list.
  EXPECT_EQ(control.visible_calls, (std::vector<bool>{true, false}));
  ASSERT_FALSE(control.offset_x_reports.empty());
  EXPECT_EQ(control.offset_x_reports.front().value, 80) << "slid in from the side";
  EXPECT_EQ(control.offset_x_reports.back().value, 80) << "slid back out";
  EXPECT_EQ(control.alpha_reports.back().value, 0) << "faded out";
  bool reached_zero = false;
  // Both ends of the offset reports are 80, so only a 0 somewhere between proves the slide really
  // came in.
  for (const Report& report : control.offset_x_reports) reached_zero |= report.value == 0;
  EXPECT_TRUE(reached_zero) << "slid in before sliding out";
}

// After a finished appear, something makes the control leave its appeared state without the
// player seeing it; appearing again must play the whole way from the kind's origin, not jump
// to the end from where the player last stopped.
TEST_F(AnimationLoopTest, AppearingAgainPlaysFromTheOriginAfterLeavingTheAppearedState) {
  // reports is a pointer to member that picks which of the control's vectors to watch; origin and
  // end are the two ends of a full appear run, for example 80 and 0 for the slide.
  struct Case {
    const char* name;
    std::function<void(FakeControl*)> switch_on;
    std::function<void(FakeControl*)> leave;
    std::vector<Report> FakeControl::*reports;
    int origin;
    int end;
  } cases[] = {
      {"alpha after a plain hide", [](FakeControl* c) { c->manager.SetFadeAlpha(true); },
       [](FakeControl* c) { c->SetVisible(false); }, &FakeControl::alpha_reports, 0, 255},
      {"alpha switched on again", [](FakeControl* c) { c->manager.SetFadeAlpha(true); },
       [](FakeControl* c) { c->manager.SetFadeAlpha(true); }, &FakeControl::alpha_reports, 0,
       255},
      {"slide after a plain hide", [](FakeControl* c) { c->manager.SetFadeInOutX(true, false); },
       [](FakeControl* c) { c->SetVisible(false); }, &FakeControl::offset_x_reports, 80, 0},
  };
  // Each case gets a fresh, hidden control, so no state carries over between cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeControl control({80, 30});
    control.visible = false;
    c.switch_on(&control);
    // The reference is to the vector itself, not to its elements, so it stays valid while the
    // vector grows.
    const std::vector<Report>& reports = control.*c.reports;
    int runs_ended = 0;
    size_t second_run_start = 0;
    // Any report equal to end counts as a finished run. After the first, the leave and the second
    // Appear run 1 ms later from the loop, outside the player's own callback. After the second,
    // the 50 ms wait lets stray reports show.
    control.on_report = [&] {
      if (reports.empty() || reports.back().value != c.end) return;
      if (++runs_ended == 1) {
        PostDelayed([&] {
          // The mark is taken before leave runs, so values driven by leave itself count as the
          // second run's first. Example: SetFadeAlpha(true) reports alpha 0, which becomes
          // second_run.front() and must equal origin 0. SetVisible(false) records nothing, so
          // there the first value is the one the new Appear drives.
          second_run_start = reports.size();
          c.leave(&control);
          control.manager.Appear();
        }, 1);
      } else {
        PostDelayed([this] { Quit(); }, 50);
      }
    };
    control.manager.Appear();
    RunLoop();

    EXPECT_EQ(runs_ended, 2);
    EXPECT_TRUE(control.visible);
    ASSERT_GT(reports.size(), second_run_start);
    std::vector<int> second_run;
    for (size_t i = second_run_start; i < reports.size(); ++i) {
      second_run.push_back(reports[i].value);
    }
    EXPECT_EQ(second_run.front(), c.origin);
    EXPECT_EQ(second_run.back(), c.end);
    // A fade, not a jump: values on the way, each closer to the end than the one before.
    EXPECT_GE(second_run.size(), 3u);
    // Example for the slide: 80, 60, 20, 0 passes because the distances to 0 are 80, 60, 20, 0; a
    // value repeated or moving away fails.
    for (size_t i = 1; i < second_run.size(); ++i) {
      EXPECT_LT(std::abs(c.end - second_run[i]), std::abs(c.end - second_run[i - 1]))
          << "value " << i << " of the second run";
    }
  }
}

// A player stopped half-way keeps its position for a run over the same range; a run over a
// new range starts at its own start instead (a smooth scroll after the user dragged the bar).
TEST_F(AnimationLoopTest, NewStartOrEndForgetsWhereAnInterruptedRunStopped) {
  // resumes says whether a restart over this range should begin where the stopped run left off.
  struct {
    const char* name;
    int start;
    int end;
    bool resumes;
  } cases[] = {
      {"new start", 10, 1000, false},
      {"new end", 0, 2000, false},
      {"same range", 0, 1000, true},
  };
  // Each case runs 0 to 1000 over 2000 ms, stops once the value reaches 100, then restarts with
  // the case's range.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::AnimationPlayer player;
    player.SetStartValue(0);
    player.SetEndValue(1000);
    player.SetTotalMillSeconds(2000);
    player.SetSpeedUpRatio(0.3);
    player.SetSpeedDownRatio(0.7);
    bool interrupting = false;
    // interrupting makes sure only one stop task is posted; Stop runs 1 ms later from the loop,
    // not inside the player's callback.
    player.SetCallback([&](int value) {
      if (value < 100 || interrupting) return;
      interrupting = true;
      PostDelayed([&] {
        player.Stop();
        Quit();
      }, 1);
    });
    player.Start();
    RunLoop();
    int kept = player.GetCurrentValue();
    ASSERT_GE(kept, 100);
    ASSERT_LT(kept, 1000);

    player.SetStartValue(c.start);
    player.SetEndValue(c.end);
    player.Start();
    // Example: for "new start" the restart must begin at 10, whatever kept is; only "same range"
    // begins at kept.
    EXPECT_EQ(player.GetValueAt(0), c.resumes ? kept : c.start);
    player.Stop();
  }
}

// A timer that fires every 5 ms with a repeat count of 3; the quit comes 100 ms after the third
// firing, so a fourth would be counted.
TEST_F(AnimationLoopTest, WithNoTimersRegisteredTheSystemTimerIsGone) {
  ui::TimerManager* timers = ui::TimerManager::GetInstance();
  EXPECT_EQ(timers->GetSystemTimerId(), 0u);
  nbase::WeakCallbackFlag owner;
  int fired = 0;
  UINT running_timer = 0;
  nbase::Closure tick = [&] {
    // Read inside a tick, while the system timer surely exists, so the test holds its id after it
    // is gone.
    running_timer = timers->GetSystemTimerId();
    if (++fired == 3) PostDelayed([this] { Quit(); }, 100);
  };
  ASSERT_TRUE(timers->AddCancelableTimer(owner.BindWeak(tick), 5, 3));
  EXPECT_NE(timers->GetSystemTimerId(), 0u);
  RunLoop();

  EXPECT_EQ(fired, 3) << "a repeat count of 3 fires three times";
  EXPECT_NE(running_timer, 0u);
  EXPECT_EQ(timers->GetSystemTimerId(), 0u);
  // The multimedia timer really is gone: killing it again is refused.
  EXPECT_NE(::timeKillEvent(running_timer), static_cast<MMRESULT>(TIMERR_NOERROR));
}

// The slow 1000 ms timer keeps the default period; the fast 4 ms timer pulls it down; after the
// fast owner is gone, only the slow timer should remain.
TEST_F(AnimationLoopTest, PeriodFollowsTheEarliestTimer) {
  ui::TimerManager* timers = ui::TimerManager::GetInstance();
  nbase::WeakCallbackFlag slow_owner;
  auto fast_owner = std::make_unique<nbase::WeakCallbackFlag>();
  nbase::Closure nothing = [] {};
  // A repeat count of -1 is the unlimited repeat, as the next tests rely on.
  ASSERT_TRUE(timers->AddCancelableTimer(slow_owner.BindWeak(nothing), 1000, -1));
  EXPECT_EQ(timers->GetSystemTimerPeriod(), ui::TimerManager::kDefaultPeriodMs);
  ASSERT_TRUE(timers->AddCancelableTimer(fast_owner->BindWeak(nothing), 4, -1));
  EXPECT_GE(timers->GetSystemTimerPeriod(), 2u);
  EXPECT_LE(timers->GetSystemTimerPeriod(), 6u) << "4 ms left plus 2 ms at most";

  // Once the fast owner is gone its timer is dropped and the period goes back to 16 ms.
  PostDelayed([&] { fast_owner.reset(); }, 50);
  PostDelayed([this] { Quit(); }, 150);
  RunLoop();
  // The one pending timer left is the slow owner's, since slow_owner is still alive.
  EXPECT_EQ(timers->GetPendingTimerCount(), 1u);
  EXPECT_EQ(timers->GetSystemTimerPeriod(), ui::TimerManager::kDefaultPeriodMs);
}

// The owner is destroyed inside the fifth tick; the 100 ms that follow give an unlimited 10 ms
// timer time to fire again if it were still running.
TEST_F(AnimationLoopTest, UnlimitedTimerRunsUntilItsOwnerIsGone) {
  ui::TimerManager* timers = ui::TimerManager::GetInstance();
  auto owner = std::make_unique<nbase::WeakCallbackFlag>();
  int fired = 0;
  int fired_after_owner_gone = 0;
  nbase::Closure tick = [&] {
    if (!owner) ++fired_after_owner_gone;
    if (++fired == 5) {
      owner.reset();
      PostDelayed([this] { Quit(); }, 100);
    }
  };
  ASSERT_TRUE(timers->AddCancelableTimer(owner->BindWeak(tick), 10, -1));
  RunLoop();
  EXPECT_EQ(fired, 5);
  EXPECT_EQ(fired_after_owner_gone, 0);
  EXPECT_EQ(timers->GetSystemTimerId(), 0u);
}

// In these cases, stored delays of 0 to 28 ms play as 100 ms, 29 to 48 ms as 50 ms, and 49 ms or
// more are kept as they are.
TEST(FrameTimerTest, FrameDelaysShorterThanUsualAreSlowedDown) {
  struct {
    int stored_ms;
    int shown_ms;
  } cases[] = {{0, 100}, {10, 100}, {28, 100}, {29, 50}, {48, 50}, {49, 49}, {70, 70}};
  for (const auto& c : cases) {
    EXPECT_EQ(ui::FrameTimer::NormalizeFrameDelay(c.stored_ms), c.shown_ms) << c.stored_ms;
  }
}

class FrameTimerLoopTest : public ui_test::UiLoopTest {};

// Three frames with delays 60, 20 and 50 ms and a play count of 2. The callback is not called for
// frame 0 at the start, and the 1200 ms quit is far beyond the roughly 370 ms the passes take.
TEST_F(FrameTimerLoopTest, PlayCountLimitsThePassesAndEndsOnTheLastFrame) {
  ui::FrameTimer timer;
  std::vector<size_t> frames;
  double last_frame_ms = 0;
  double start = NowMs();
  ASSERT_TRUE(timer.Start(3, {60, 20, 50}, 2, [&](size_t frame) {
    frames.push_back(frame);
    last_frame_ms = NowMs() - start;
  }));
  PostDelayed([this] { Quit(); }, 1200);
  RunLoop();
  // Two passes over three frames show frames 1, 2, 0, 1, 2 after the first, and stop there.
  EXPECT_EQ(frames, (std::vector<size_t>{1, 2, 0, 1, 2}));
  EXPECT_FALSE(timer.IsPlaying());
  EXPECT_EQ(timer.GetCurrentFrame(), 2u);
  EXPECT_EQ(timer.GetCompletedPlays(), 2);
  // 60 + 100 + 50 + 60 + 100 ms: the 20 ms frame is shown for 100 ms.
  EXPECT_GE(last_frame_ms, 365.0);
}

// With missing delays, frames must still advance; one pass over three frames reports 1 and 2, and
// 150 ms after frame 2 any extra frame would be caught.
TEST_F(FrameTimerLoopTest, EveryFramePlaysWhenDelaysAreMissing) {
  struct {
    const char* name;
    std::vector<int> delays_ms;
  } cases[] = {{"no delays", {}}, {"fewer delays than frames", {60}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::FrameTimer timer;
    std::vector<size_t> frames;
    ASSERT_TRUE(timer.Start(3, c.delays_ms, 1, [&](size_t frame) {
      frames.push_back(frame);
      if (frame == 2) PostDelayed([this] { Quit(); }, 150);  // catch a frame too many
    }));
    RunLoop();
    EXPECT_EQ(frames, (std::vector<size_t>{1, 2}));
    EXPECT_FALSE(timer.IsPlaying());
    EXPECT_EQ(timer.GetCompletedPlays(), 1);
  }
}

// With one frame there is nothing to switch between, so Start refuses even with a play count of
// -1.
TEST(FrameTimerTest, NothingToAnimateForASingleFrame) {
  ui::FrameTimer timer;
  EXPECT_FALSE(timer.Start(1, {100}, -1, [](size_t) {}));
  EXPECT_FALSE(timer.IsPlaying());
}

}  // namespace

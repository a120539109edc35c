/*
 * Checks the player's motion law without running a message loop: after Init or Start, GetValueAt
 * is asked for the value at chosen times and compared with values worked out by hand from the law.
 * Other tests cover the derived run time and timer interval, and runs where start equals end, a
 * reverse run from a current value, and a current value outside the range. The last tests check
 * that a running player holds a system timer in the TimerManager singleton and that Stop or
 * destroying the player releases it. Setters are always called before Init or Start.
 */
#include "ui/animation/animation_player.h"

#include <memory>
#include <vector>

#include "gtest/gtest.h"
#include "ui/animation/timer_manager.h"

namespace {

struct Sample {
  double time_ms;
  int value;
};

// A total of -1 means the run time is derived from speed_up_factor and capped at max_total_ms.
// expected_total_ms is what GetRunTotalMillSeconds must report after Init.
struct MotionCase {
  const char* name;
  int start;
  int end;
  int total_ms;  // -1: derived from the factor
  double speed_up_ratio;
  double speed_down_ratio;
  double speed_up_factor;
  int max_total_ms;
  double expected_total_ms;
  std::vector<Sample> samples;
};

// Expected values worked out from the motion law by hand (distance truncated):
//   k = D / ((2(1-a-f)a + a^2 + fa) T^2), m = -ka/f, v = 2kaT, t1 = aT, t2 = T - t1 - t3,
//   t3 = fT; d = kt^2 (t <= t1), (t - t1)v + k t1^2 (t <= t1 + t2),
//   k t1^2 + v t2 + m tau^2 + v tau afterwards; a derived T = trunc(sqrt(D / (ka^2 +
//   2(1-a-f)ka - mf^2))), capped.
const MotionCase kMotionCases[] = {
    {"hot fade 0 to 255 over 250 ms", 0, 255, 250, 0.3, 0.7, 0, 1000000, 250,
     {{0, 0}, {10, 1}, {51, 35}, {75, 76}, {100, 123}, {150, 196}, {200, 240}, {249, 254},
      {249.9, 254}, {250, 255}, {300, 255}}},
    {"width 0 to 200 by factor 0.00084", 0, 200, -1, 0.3, 0.7, 0.00084, 1000000, 890,
     {{0, 0}, {100, 8}, {267, 59}, {500, 144}, {800, 196}, {889, 199}, {890, 200}}},
    {"slide from +100 to 0 by factor 0.006", 100, 0, -1, 0.3, 0.7, 0.006, 1000000, 235,
     {{0, 100}, {30, 95}, {70, 71}, {100, 48}, {200, 4}, {234, 1}, {235, 0}}},
    {"accelerate, cruise, decelerate", 0, 1000, 1000, 0.2, 0.3, 0, 1000000, 1000,
     {{0, 0}, {100, 33}, {200, 133}, {500, 533}, {690, 786}, {840, 943}, {999, 999},
      {1000, 1000}}},
    {"derived time capped at the maximum", 0, 1000, -1, 0.3, 0.7, 1e-9, 500, 500,
     {{0, 0}, {250, 0}, {499, 0}, {500, 1000}}},
    {"constant speed", 10, 110, 100, 0, 0, 0, 1000000, 100,
     {{0, 10}, {1.5, 11}, {50.5, 60}, {99.9, 109}, {100, 110}}},
};

// The hot fade of controls: 0 to 255 over 250 ms, 30 % accelerating and 70 % decelerating.
void SetUpHotFade(ui::AnimationPlayer* player) {
  player->SetStartValue(0);
  player->SetEndValue(255);
  player->SetTotalMillSeconds(250);
  player->SetSpeedUpRatio(0.3);
  player->SetSpeedDownRatio(0.7);
}

// Example from the constant-speed case: 10 to 110 in 100 ms is one unit per ms, so at 50.5 ms the
// 50.5 units travelled truncate to 50, giving 60.
TEST(AnimationPlayerTest, MotionLawFollowsTheTable) {
  for (const MotionCase& c : kMotionCases) {
    SCOPED_TRACE(c.name);
    ui::AnimationPlayer player;
    player.SetStartValue(c.start);
    player.SetEndValue(c.end);
    player.SetTotalMillSeconds(c.total_ms);
    player.SetSpeedUpRatio(c.speed_up_ratio);
    player.SetSpeedDownRatio(c.speed_down_ratio);
    player.SetSpeedUpfactor(c.speed_up_factor);
    player.SetMaxTotalMillSeconds(c.max_total_ms);
    player.Init();
    EXPECT_DOUBLE_EQ(player.GetRunTotalMillSeconds(), c.expected_total_ms);
    for (const Sample& sample : c.samples) {
      EXPECT_EQ(player.GetValueAt(sample.time_ms), sample.value) << "at " << sample.time_ms;
    }
  }
}

// In steps of 0.25 ms up to 249.75, the value never equals the end in either direction; only
// exactly 250 ms gives it (0 when reversed).
TEST(AnimationPlayerTest, EndValueOnlyAtTheTotalTimeInBothDirections) {
  for (bool reverse : {false, true}) {
    ui::AnimationPlayer player;
    SetUpHotFade(&player);
    player.SetReverse(reverse);
    player.Init();
    int end = reverse ? 0 : 255;
    for (double t = 0; t < 250; t += 0.25) {
      ASSERT_NE(player.GetValueAt(t), end) << "reverse " << reverse << " at " << t;
    }
    EXPECT_EQ(player.GetValueAt(250), end);
  }
}

// The interval is the run time divided by the distance and truncated, with 1 as its least value.
// Only the end value is set, so the distance in each case is that end.
TEST(AnimationPlayerTest, TimerIntervalIsTheTimePerValueStep) {
  struct {
    int distance;
    int total_ms;
    double factor;
    int expected_interval;
  } cases[] = {
      {255, 250, 0, 1},      // 250 / 255 rounds down to 0: at least 1
      {200, -1, 0.00084, 4},  // 890 / 200
      {100, -1, 0.006, 2},    // 235 / 100
      {10, 1000, 0, 100},
  };
  for (const auto& c : cases) {
    ui::AnimationPlayer player;
    player.SetEndValue(c.distance);
    player.SetTotalMillSeconds(c.total_ms);
    player.SetSpeedUpRatio(0.3);
    player.SetSpeedDownRatio(0.7);
    player.SetSpeedUpfactor(c.factor);
    player.Init();
    EXPECT_EQ(player.GetTimerInterval(), c.expected_interval) << c.distance;
  }
}

// Everything happens inside Start: one callback with 40, one completion, and no timer is ever
// registered.
TEST(AnimationPlayerTest, StartEqualToEndCompletesAtOnceWithoutATimer) {
  ui::TimerManager* timers = ui::TimerManager::GetInstance();
  size_t timers_before = timers->GetPendingTimerCount();
  ui::AnimationPlayer player;
  player.SetStartValue(40);
  player.SetEndValue(40);
  player.SetTotalMillSeconds(250);
  player.SetSpeedUpRatio(0.3);
  player.SetSpeedDownRatio(0.7);
  std::vector<int> values;
  int completions = 0;
  player.SetCallback([&](int value) { values.push_back(value); });
  player.SetCompleteCallback([&] { ++completions; });
  player.Start();
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(values, std::vector<int>{40});
  EXPECT_EQ(timers->GetPendingTimerCount(), timers_before);
  EXPECT_EQ(timers->GetSystemTimerId(), 0u);
}

// Reversed from 128, the run covers 128 of 255 units in proportional time: 250 * 128 / 255, about
// 125.5 ms, with values never rising on the way to 0.
TEST(AnimationPlayerTest, ReverseRunStartsFromTheCurrentValueInProportionalTime) {
  ui::AnimationPlayer player;
  SetUpHotFade(&player);
  player.SetCurrentValue(128);
  player.SetReverse(true);
  player.Start();
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_EQ(player.GetValueAt(0), 128);
  EXPECT_NEAR(player.GetRunTotalMillSeconds(), 250.0 * 128 / 255, 1e-9);
  EXPECT_EQ(player.GetValueAt(player.GetRunTotalMillSeconds()), 0);
  int previous = 128;
  for (double t = 0; t < player.GetRunTotalMillSeconds(); t += 1) {
    int value = player.GetValueAt(t);
    ASSERT_LE(value, previous) << "at " << t;
    previous = value;
  }
  player.Stop();
  EXPECT_FALSE(player.IsPlaying());
}

// A player that stops, or goes away, while running takes the system timer with it at once:
// nothing is left ticking for a UI that is idle (or for a process about to end).
TEST(AnimationPlayerTest, StoppingTheOnlyRunStopsTheSystemTimer) {
  ui::TimerManager* timers = ui::TimerManager::GetInstance();
  ASSERT_EQ(timers->GetSystemTimerId(), 0u);
  auto player = std::make_unique<ui::AnimationPlayer>();
  SetUpHotFade(player.get());
  player->Start();
  EXPECT_NE(timers->GetSystemTimerId(), 0u);
  player->Stop();
  EXPECT_EQ(timers->GetSystemTimerId(), 0u);
  EXPECT_EQ(timers->GetPendingTimerCount(), 0u);

  // A stopped player can start again and takes a timer once more; destroying it while running
  // frees that timer at once.
  player->Start();
  EXPECT_NE(timers->GetSystemTimerId(), 0u);
  player.reset();
  EXPECT_EQ(timers->GetSystemTimerId(), 0u);
}

// 900 lies outside 0 to 255, so the run starts from the start value with the full 250 ms.
TEST(AnimationPlayerTest, PositionOutsideTheRangeIsIgnored) {
  ui::AnimationPlayer player;
  SetUpHotFade(&player);
  player.SetCurrentValue(900);
  player.Start();
  EXPECT_EQ(player.GetValueAt(0), 0);
  EXPECT_DOUBLE_EQ(player.GetRunTotalMillSeconds(), 250);
}

}  // namespace

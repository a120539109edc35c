/*
 * Tests TimeDelta's unit conversions and MonoTime arithmetic. It then drives MonoTime::Now from a
 * scripted 32-bit millisecond counter, to check that readings keep growing as the counter wraps
 * past 0xFFFFFFFF. ScriptedClockTest installs ScriptedTicks as the clock source in SetUp and
 * removes it in TearDown, so each such test fills g_ticks before its first Now call.
 */
#include "base/time.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "gtest/gtest.h"

namespace nbase {
namespace {

TEST(TimeDeltaTest, ConversionsRoundAsDocumented) {
  struct Case {
    TimeDelta delta;
    // ms truncates toward zero and ms_up rounds up. 1999 µs gives 1 and 2, and -1500 µs gives -1
    // for both.
    int64_t us, ms, ms_up;
  } cases[] = {
      {TimeDelta::FromMilliseconds(200), 200000, 200, 200},
      {TimeDelta::FromSeconds(2), 2000000, 2000, 2000},
      {TimeDelta::FromMicroseconds(1), 1, 0, 1},
      {TimeDelta::FromMicroseconds(1999), 1999, 1, 2},
      {TimeDelta::FromMicroseconds(2001), 2001, 2, 3},
      {TimeDelta::FromMicroseconds(0), 0, 0, 0},
      {TimeDelta::FromMicroseconds(-1500), -1500, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.us, c.delta.ToMicroseconds());
    EXPECT_EQ(c.ms, c.delta.ToMilliseconds());
    EXPECT_EQ(c.ms_up, c.delta.ToMillisecondsRoundedUp()) << c.us;
  }
}

TEST(MonoTimeTest, NullTimeAndArithmetic) {
  EXPECT_TRUE(MonoTime().is_null());
  MonoTime t = MonoTime::FromMicroseconds(5000);
  EXPECT_FALSE(t.is_null());
  EXPECT_EQ(TimeDelta::FromMilliseconds(3), (t + TimeDelta::FromMilliseconds(3)) - t);
  EXPECT_LT(t, t + TimeDelta::FromMicroseconds(1));
}

// A scripted millisecond counter standing in for timeGetTime().
std::vector<uint32_t> g_ticks;
size_t g_tick_index = 0;
// Once the script is used up, every later reading returns the first entry again.
uint32_t ScriptedTicks() { return g_ticks[g_tick_index < g_ticks.size() ? g_tick_index++ : 0]; }

class ScriptedClockTest : public testing::Test {
 protected:
  void SetUp() override {
    g_tick_index = 0;
    MonoTime::SetClockSourceForTesting(&ScriptedTicks);
  }
  void TearDown() override { MonoTime::SetClockSourceForTesting(nullptr); }
};

TEST_F(ScriptedClockTest, StaysMonotonicAcrossTheCounterWrap) {
  // Going from 0xFFFFFFFF to 0 adds 2^32, giving 0x100000000. Going from 0xFFFFFFF0 to 3 is a
  // second wrap, giving 0x200000003. The repeated 3 checks that equal readings stay equal.
  g_ticks = {0xFFFFFF00u, 0xFFFFFFFEu, 0xFFFFFFFFu, 0u, 5u, 0x7FFFFFFFu, 0xFFFFFFF0u, 3u, 3u};
  std::vector<int64_t> expected_ms = {
      0xFFFFFF00LL, 0xFFFFFFFELL, 0xFFFFFFFFLL,
      0x100000000LL, 0x100000005LL, 0x17FFFFFFFLL, 0x1FFFFFFF0LL,
      0x200000003LL, 0x200000003LL};
  MonoTime previous;
  for (size_t i = 0; i < g_ticks.size(); ++i) {
    MonoTime now = MonoTime::Now();
    EXPECT_EQ(expected_ms[i] * 1000, now.ToMicroseconds()) << "reading " << i;
    EXPECT_GE(now, previous) << "reading " << i;
    previous = now;
  }
}

TEST_F(ScriptedClockTest, DelaysSpanningTheWrapKeepTheirLength) {
  g_ticks = {0xFFFFFFF6u, 0x0000000Au};  // 10 ms before the wrap, 10 ms after it
  MonoTime before = MonoTime::Now();
  MonoTime after = MonoTime::Now();
  // The raw counter goes from 0xFFFFFFF6 down to 0x0000000A, so 20 ms results only if the wrap
  // adds 2^32.
  EXPECT_EQ(TimeDelta::FromMilliseconds(20), after - before);
}

TEST(MonoTimeTest, SystemClockAdvances) {
  MonoTime start = MonoTime::Now();
  Sleep(30);
  TimeDelta elapsed = MonoTime::Now() - start;
  // The upper bound only rules out a wildly wrong clock.
  EXPECT_GE(elapsed, TimeDelta::FromMilliseconds(20));
  EXPECT_LT(elapsed, TimeDelta::FromSeconds(10));
}

}  // namespace
}  // namespace nbase

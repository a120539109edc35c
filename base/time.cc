#include "base/time.h"

#include <windows.h>
#include <mmsystem.h>

#include "base/lock.h"

namespace nbase {
namespace {

uint32_t SystemMilliseconds() { return timeGetTime(); }

// The rollover state of the millisecond counter, shared by every thread of the process.
struct ClockState {
  Lock lock;
  MonoTime::ClockSource source = &SystemMilliseconds;
  uint32_t last_value = 0;
  int64_t rollover_offset = 0;
};

ClockState& State() {
  static ClockState* state = new ClockState;  // never destroyed: Now() may run during exit
  return *state;
}

}  // namespace

// timeGetTime() wraps after 2^32 ms (49.7 days). A value smaller than the last one read means
// the counter wrapped, so 2^32 is added to every later reading. The lock keeps the comparison
// and the update together when several threads read the clock at once.
MonoTime MonoTime::Now() {
  ClockState& state = State();
  AutoLock lock(state.lock);
  uint32_t value = state.source();
  if (value < state.last_value) state.rollover_offset += int64_t{1} << 32;
  state.last_value = value;
  return MonoTime((static_cast<int64_t>(value) + state.rollover_offset) * 1000);
}

void MonoTime::SetClockSourceForTesting(ClockSource source) {
  ClockState& state = State();
  AutoLock lock(state.lock);
  state.source = source ? source : &SystemMilliseconds;
  state.last_value = 0;
  state.rollover_offset = 0;
}

}  // namespace nbase

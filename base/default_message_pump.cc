#include "base/default_message_pump.h"

namespace nbase {

DefaultMessagePump::DefaultMessagePump()
    : event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

DefaultMessagePump::~DefaultMessagePump() {
  if (event_) CloseHandle(event_);
}

// Immediate work first, then due delayed work, then idle work; sleep only when none of them
// did anything. Quit() may come from any of the three, so it is checked after each.
//
// Setting the event costs a round trip to the kernel (to wineserver under Wine), so WakeUp()
// sets it only for a pump that may be asleep. The pump announces its sleep before a last pass:
// a post that lands before that pass looks at the queue is found by it, and one that lands
// later sees the announcement and sets the event.
void DefaultMessagePump::Run(Delegate* delegate) {
  bool announced = false;
  for (;;) {
    bool did_work = delegate->RunImmediateWork();
    if (should_quit_) break;

    did_work |= delegate->RunDueDelayedWork(&delayed_work_time_);
    if (should_quit_) break;

    if (!did_work) {
      did_work = delegate->RunIdleWork();
      if (should_quit_) break;
    }
    if (did_work) {
      if (announced) InterlockedExchange(&sleeping_, 0);
      announced = false;
      continue;
    }
    if (!announced) {
      InterlockedExchange(&sleeping_, 1);
      announced = true;
      continue;
    }
    WaitForWork();
    InterlockedExchange(&sleeping_, 0);
    announced = false;
  }
  if (announced) InterlockedExchange(&sleeping_, 0);
  should_quit_ = false;
}

// Waits for a wake-up or until the next delayed task is due. The wait is rounded up to whole
// milliseconds so that the task is never run early.
void DefaultMessagePump::WaitForWork() {
  if (delayed_work_time_.is_null()) {
    WaitForSingleObject(event_, INFINITE);
    return;
  }
  TimeDelta delay = delayed_work_time_ - MonoTime::Now();
  if (delay > TimeDelta()) {
    int64_t ms = delay.ToMillisecondsRoundedUp();
    WaitForSingleObject(event_, ms >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(ms));
  } else {
    delayed_work_time_ = MonoTime();
  }
}

void DefaultMessagePump::Quit() { should_quit_ = true; }

// Also called from other threads. The exchange lets one of several concurrent callers set the
// event; a sleeper that was already woken (or found the work itself) leaves the flag at 0.
void DefaultMessagePump::WakeUp() {
  if (sleeping_ && InterlockedExchange(&sleeping_, 0)) SetEvent(event_);
}

void DefaultMessagePump::SetWakeUpTime(const MonoTime& run_time) {
  delayed_work_time_ = run_time;
}

}  // namespace nbase

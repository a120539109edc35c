#include "base/default_message_pump.h"

namespace nbase {

DefaultMessagePump::DefaultMessagePump()
    : event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

DefaultMessagePump::~DefaultMessagePump() {
  if (event_) CloseHandle(event_);
}

// Immediate work first, then due delayed work, then idle work; sleep only when none of them
// did anything. Quit() may come from any of the three, so it is checked after each.
void DefaultMessagePump::Run(Delegate* delegate) {
  for (;;) {
    bool did_work = delegate->RunImmediateWork();
    if (should_quit_) break;

    did_work |= delegate->RunDueDelayedWork(&delayed_work_time_);
    if (should_quit_) break;
    if (did_work) continue;

    did_work = delegate->RunIdleWork();
    if (should_quit_) break;
    if (did_work) continue;

    WaitForWork();
  }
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

void DefaultMessagePump::WakeUp() { SetEvent(event_); }

void DefaultMessagePump::SetWakeUpTime(const MonoTime& run_time) {
  delayed_work_time_ = run_time;
}

}  // namespace nbase

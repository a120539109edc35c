#pragma once

#include <windows.h>

#include "base/message_pump.h"
#include "base/time.h"

namespace nbase {

// The pump of plain worker loops: it sleeps on an auto-reset event that WakeUp() sets, or until
// the next delayed task is due. A pump that is busy is not signalled: it makes one more pass
// before it sleeps, and that pass finds whatever the wake-up was for.
class DefaultMessagePump : public MessagePump {
 public:
  DefaultMessagePump();
  ~DefaultMessagePump() override;

  void Run(Delegate* delegate) override;
  void Quit() override;
  void WakeUp() override;
  void SetWakeUpTime(const MonoTime& run_time) override;

 private:
  void WaitForWork();

  HANDLE event_;  // owned; auto-reset, initially unsignalled
  // 1 from the pass before a wait until the wait ends; only then does WakeUp() set the event.
  // Changed only by interlocked exchange.
  volatile LONG sleeping_ = 0;
  bool should_quit_ = false;
  MonoTime delayed_work_time_;
};

}  // namespace nbase

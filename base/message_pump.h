#pragma once

#include "base/time.h"

namespace nbase {

// What a message loop waits through. A pump alternates between asking its delegate (the loop)
// for work and sleeping on something platform-specific until it is woken or a delayed task is
// due.
class MessagePump {
 public:
  // The loop side of the pump. All three run on the pump's thread.
  class Delegate {
   public:
    virtual ~Delegate() = default;
    // Runs at most one immediate task; returns whether one ran.
    virtual bool RunImmediateWork() = 0;
    // Runs at most one due delayed task; returns whether one ran. Sets *next_run_time to the
    // run time of the earliest delayed task still pending, or to the null time when none is.
    virtual bool RunDueDelayedWork(MonoTime* next_run_time) = 0;
    // Called when nothing else is runnable; returns whether it did any work.
    virtual bool RunIdleWork() = 0;
  };

  virtual ~MessagePump() = default;

  // Runs until Quit() is called on the same thread. Runs may nest.
  virtual void Run(Delegate* delegate) = 0;
  // Ends the innermost Run() once control returns to the pump.
  virtual void Quit() = 0;
  // Safe from any thread: makes the pump call RunImmediateWork() soon.
  virtual void WakeUp() = 0;
  // Pump thread only: the earliest delayed task is due at |run_time|.
  virtual void SetWakeUpTime(const MonoTime& run_time) = 0;
};

}  // namespace nbase

#pragma once

#include <memory>

#include "base/callback.h"
#include "base/lock.h"
#include "base/time.h"

namespace nbase {

class MessageLoop;

// A handle for posting to a loop from any thread, safe to keep after the loop is gone: posts
// then fail (return false) and the task is destroyed unrun on the posting thread. Obtain one
// from MessageLoop::message_loop_proxy() or ThreadRegistry::FindLoopProxy().
class MessageLoopProxy : public SupportWeakCallback {
 public:
  ~MessageLoopProxy() override;
  MessageLoopProxy(const MessageLoopProxy&) = delete;
  MessageLoopProxy& operator=(const MessageLoopProxy&) = delete;

  // Each returns whether the loop took the task; an empty closure is never taken. A zero delay
  // posts an immediate task.
  virtual bool PostTask(Closure task);
  virtual bool PostDelayedTask(Closure task, TimeDelta delay);
  virtual bool PostTopLevelTask(Closure task);
  virtual bool PostTopLevelDelayedTask(Closure task, TimeDelta delay);

  // True when the calling thread runs the target loop.
  virtual bool IsOnLoopThread() const;

 protected:
  // Called by the loop's destructor: every later post fails.
  virtual void DetachLoop();
  // Called when the last reference goes: deletes the proxy, on the loop's thread if the loop is
  // still alive and the caller is another thread.
  virtual void ReleaseProxy();

 private:
  friend class MessageLoop;
  struct Releaser {
    void operator()(MessageLoopProxy* proxy) const { proxy->ReleaseProxy(); }
  };

  explicit MessageLoopProxy(MessageLoop* loop);
  static std::shared_ptr<MessageLoopProxy> Create(MessageLoop* loop);

  // Hands |task| (run at |run_time|, null for now) to the loop's incoming queue under the lock
  // if it is not empty and the loop is still there, then wakes the loop if it must; returns
  // whether the loop took it.
  bool PostToLoop(Closure task, MonoTime run_time, bool nestable);

  // Held for the whole forwarding call, so the loop cannot be destroyed in the middle of a
  // post. It is also the loop's incoming lock: a post takes one lock, not two.
  mutable Lock lock_;
  MessageLoop* target_loop_;  // guarded by lock_; null once the loop is gone
};

}  // namespace nbase

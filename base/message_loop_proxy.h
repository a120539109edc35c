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

  // Calls post(loop) under the lock if |task| is not empty and the loop is still there; returns
  // whether it was called.
  template <typename Post>
  bool PostLocked(const Closure& task, Post post);

  // Held for the whole forwarding call, so the loop cannot be destroyed in the middle of a
  // post; the loop's incoming lock is taken inside it, never the other way round.
  mutable Lock lock_;
  MessageLoop* target_loop_;  // guarded by lock_; null once the loop is gone
};

}  // namespace nbase

#include "base/message_loop_proxy.h"

#include <utility>

#include "base/message_loop.h"

namespace nbase {

MessageLoopProxy::MessageLoopProxy(MessageLoop* loop) : target_loop_(loop) {}

MessageLoopProxy::~MessageLoopProxy() = default;

std::shared_ptr<MessageLoopProxy> MessageLoopProxy::Create(MessageLoop* loop) {
  return std::shared_ptr<MessageLoopProxy>(new MessageLoopProxy(loop), Releaser());
}

// An empty closure is refused like a post to a gone loop: there is nothing the loop could run,
// and calling it would throw on the loop's thread, far from the code that posted it. A task
// refused because the loop is gone is destroyed here, on the posting thread, after the lock.
bool MessageLoopProxy::PostToLoop(Closure task, MonoTime run_time, bool nestable) {
  if (!task) return false;
  std::shared_ptr<MessagePump> pump;
  {
    AutoLock lock(lock_);
    if (!target_loop_) return false;
    pump = target_loop_->AddIncomingLocked(
        MessageLoop::QueuedTask{run_time, 0, nestable, std::move(task)});
  }
  if (pump) pump->WakeUp();
  return true;
}

bool MessageLoopProxy::PostTask(Closure task) {
  return PostToLoop(std::move(task), MonoTime(), true);
}

bool MessageLoopProxy::PostDelayedTask(Closure task, TimeDelta delay) {
  if (delay.is_zero()) return PostTask(std::move(task));
  return PostToLoop(std::move(task), MonoTime::Now() + delay, true);
}

bool MessageLoopProxy::PostTopLevelTask(Closure task) {
  return PostToLoop(std::move(task), MonoTime(), false);
}

bool MessageLoopProxy::PostTopLevelDelayedTask(Closure task, TimeDelta delay) {
  if (delay.is_zero()) return PostTopLevelTask(std::move(task));
  return PostToLoop(std::move(task), MonoTime::Now() + delay, false);
}

bool MessageLoopProxy::IsOnLoopThread() const {
  AutoLock lock(lock_);
  return target_loop_ && target_loop_ == MessageLoop::current();
}

void MessageLoopProxy::DetachLoop() {
  AutoLock lock(lock_);
  target_loop_ = nullptr;
}

// The loop keeps a reference until its destructor has detached it, so the last reference is
// normally dropped with no loop attached and the proxy goes at once. Should a loop still be
// attached, the proxy is handed to it and deleted there, by a top-level task that owns it (also
// when the task is discarded unrun); the task first passes through the lock so that this thread
// has left it before the proxy is gone.
void MessageLoopProxy::ReleaseProxy() {
  {
    AutoLock lock(lock_);
    if (target_loop_ && target_loop_ != MessageLoop::current()) {
      std::shared_ptr<MessageLoopProxy> owner(this, [](MessageLoopProxy* proxy) {
        { AutoLock wait_for_releaser(proxy->lock_); }
        delete proxy;
      });
      target_loop_->PostTopLevelTask([owner] {});
      return;
    }
  }
  delete this;
}

}  // namespace nbase

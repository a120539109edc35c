#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

#include "base/callback.h"
#include "base/message_loop.h"
#include "base/thread.h"

namespace nbase {

class MessageLoopProxy;

// Makes the loop of a thread started with the custom loop type.
class MessageLoopFactory {
 public:
  virtual ~MessageLoopFactory() = default;
  // Called on the new thread; the loop binds itself to that thread.
  virtual std::unique_ptr<MessageLoop> CreateMessageLoop() = 0;
};

// A thread that runs a message loop. Init() runs on the thread once its loop exists and before
// Start() returns; Cleanup() runs on the thread after the loop has ended, while the loop object
// still exists.
//
// Destroying the object stops the thread: a quit request is posted behind the tasks already
// queued, and the thread is joined. A class that overrides Init() or Cleanup() must call Stop()
// in its own destructor, so that its overrides are still in place while the thread ends.
class FrameworkThread : public Thread, public virtual SupportWeakCallback {
 public:
  explicit FrameworkThread(const char* name);
  ~FrameworkThread() override;

  // Starts the thread with a default loop and waits until its Init() has run. Does nothing and
  // returns false if the thread already runs a loop.
  bool Start();
  bool StartWithLoop(MessageLoop::Type type);
  bool StartWithLoopFactory(std::shared_ptr<MessageLoopFactory> factory);

  // Runs the thread body on the calling thread with a loop of |loop_type| (the UI thread's
  // way of running); returns when the loop has ended and Cleanup() has run.
  void RunOnCurrentThread(int loop_type);
  void RunOnCurrentThreadWithDispatcher(int loop_type, MessageDispatcher* dispatcher);

  // Lets the loop finish what is runnable, ends it and joins the thread. Must not be called on
  // the thread itself.
  void Stop();

  // The loop while the thread body runs, else null.
  MessageLoop* message_loop() const { return message_loop_.load(); }
  const std::string& name() const { return name_; }
  bool IsRunning() const { return running_; }

 protected:
  void Run() override;
  virtual void Init() {}
  virtual void Cleanup() {}

 private:
  bool StartInternal(int loop_type, std::shared_ptr<MessageLoopFactory> factory);
  std::unique_ptr<MessageLoop> CreateLoop();

  bool running_ = false;
  bool stopping_ = false;
  int loop_type_ = MessageLoop::kTypeDefault;
  std::atomic<MessageLoop*> message_loop_{nullptr};  // owned by Run() while it executes
  // Taken on the thread before the started event; Stop() posts its quit request through it so
  // that it never touches a loop that has already ended on its own.
  std::shared_ptr<MessageLoopProxy> loop_proxy_;
  std::shared_ptr<MessageLoopFactory> loop_factory_;
  MessageDispatcher* dispatcher_ = nullptr;  // not owned
  HANDLE started_event_;                     // owned; auto-reset
  std::string name_;
};

}  // namespace nbase

#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "base/callback.h"
#include "base/lock.h"
#include "base/message_pump.h"
#include "base/observer_list.h"
#include "base/time.h"

namespace nbase {

class MessageLoopProxy;
class WinIOMessagePump;
class WinUIMessagePump;

// Takes over the dispatching of window messages in a UI loop's run.
class MessageDispatcher {
 public:
  virtual ~MessageDispatcher() = default;
  // Handles one message; returning false ends the run.
  virtual bool Dispatch(const MSG& message) = 0;
};

// Runs the tasks of one thread. Tasks come in from any thread through the incoming queue
// (PostTask and friends, or a MessageLoopProxy) and run on the loop's own thread, in posting
// order for immediate tasks and in run-time order for delayed ones. At most one loop exists per
// thread; MessageLoop::current() finds it.
//
// Everything but posting must happen on the loop's thread.
class MessageLoop : public MessagePump::Delegate {
 public:
  enum Type { kTypeDefault = 0, kTypeUI = 1, kTypeIO = 2, kTypeCustom = 3 };

  class TaskObserver {
   public:
    virtual ~TaskObserver() = default;
    virtual void BeforeTask() = 0;
    virtual void AfterTask() = 0;
  };

  class DestructionObserver {
   public:
    virtual ~DestructionObserver() = default;
    // The loop is being destroyed; its pending tasks have already been discarded.
    virtual void LoopDestroying() = 0;
  };

  // A default loop with an event-driven pump, bound to the calling thread.
  MessageLoop();
  // Destroys the pending tasks unrun (delayed ones in run-time order), then detaches the proxy
  // so that later posts through it are refused.
  ~MessageLoop() override;
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  // The loop of the calling thread, or null.
  static MessageLoop* current();

  // Safe from any thread that knows the loop is alive (use the proxy otherwise). Top-level
  // tasks are not nestable: they only run at the outermost run level. An empty closure is
  // dropped.
  void PostTask(Closure task);
  void PostDelayedTask(Closure task, TimeDelta delay);
  void PostTopLevelTask(Closure task);
  void PostTopLevelDelayedTask(Closure task, TimeDelta delay);

  // Runs until Quit(). Called from inside a task, this is a nested run in which nestable tasks
  // run while top-level ones wait for the outer level.
  void Run();
  // Runs with |dispatcher| taking over window messages (UI loops; other loops ignore it).
  void RunWithDispatcher(MessageDispatcher* dispatcher);
  // Runs what is runnable now (immediate tasks and delayed tasks that are due) and returns.
  void RunUntilIdle();
  // Ends the innermost run the next time the loop becomes idle. Loop thread only; other
  // threads post a task that calls it.
  void Quit();

  Type type() const { return type_; }
  // Depth of the innermost run: 1 for the outermost, 0 when not running.
  int run_depth() const;
  // A handle that may outlive the loop; posts through it fail once the loop is gone.
  std::shared_ptr<MessageLoopProxy> message_loop_proxy() const { return proxy_; }

  // Set by code that enters an operating-system modal loop (a menu, a move/size loop) so that
  // the UI pump only takes paint and timer messages when it must stand in for a wake-up.
  void set_os_modal_loop(bool os_modal_loop) { os_modal_loop_ = os_modal_loop; }
  bool os_modal_loop() const { return os_modal_loop_; }

  void AddTaskObserver(TaskObserver* observer);
  void RemoveTaskObserver(TaskObserver* observer);
  void AddDestructionObserver(DestructionObserver* observer);
  void RemoveDestructionObserver(DestructionObserver* observer);

 protected:
  // 32 bytes, so that the queues' blocks hold twice as many tasks as with a separate flag:
  // every post and every run moves one of these.
  struct QueuedTask {
    MonoTime run_time;              // null for an immediate task
    uint64_t sequence_num : 63;     // orders delayed tasks with equal run times
    uint64_t nestable : 1;          // 0 for a task that only runs at the outermost level
    Closure task;
  };

  // For UI, I/O and custom loops: |pump| is owned from here on.
  MessageLoop(Type type, std::shared_ptr<MessagePump> pump);

  MessagePump* pump() const { return pump_.get(); }

  bool RunImmediateWork() override;
  bool RunDueDelayedWork(MonoTime* next_run_time) override;
  bool RunIdleWork() override;
  // Any thread, always with the incoming lock held: appends to the incoming queue. The caller
  // wakes the pump once it has left the lock.
  virtual void EnqueueIncoming(QueuedTask task);

 private:
  struct RunFrame {
    int run_depth = 1;
    bool quit_received = false;
    MessageDispatcher* dispatcher = nullptr;  // not owned
    RunFrame* previous = nullptr;
  };

  friend class MessageLoopProxy;

  // Incoming lock held: passes |task| to EnqueueIncoming() and returns the pump to wake when
  // the task made the incoming queue non-empty, else null.
  std::shared_ptr<MessagePump> AddIncomingLocked(QueuedTask task);
  // Any thread: the post of a caller that knows the loop is alive.
  void PostIncoming(QueuedTask task);
  Lock& incoming_lock() const;

  void RunInternal(MessageDispatcher* dispatcher, bool quit_when_idle);
  void ReloadWorkQueue();
  void AddToDelayedQueue(QueuedTask task);
  bool RunOrDefer(QueuedTask& task);
  void RunTask(QueuedTask& task);
  bool DeletePendingTasks();
  void DiscardPendingTasks();

  const Type type_;
  RunFrame* run_frame_ = nullptr;  // innermost active run, on the stack of RunInternal()
  std::shared_ptr<MessagePump> pump_;
  bool nestable_tasks_allowed_ = true;
  bool os_modal_loop_ = false;

  // Guarded by the proxy's lock, which is also the incoming lock: a post through the proxy
  // checks that the loop is alive and appends under one lock.
  std::deque<QueuedTask> incoming_queue_;
  std::deque<QueuedTask> work_queue_;
  std::deque<QueuedTask> deferred_queue_;
  std::vector<QueuedTask> delayed_queue_;  // a min-heap by run time, then sequence number
  uint64_t next_sequence_num_ = 0;
  MonoTime recent_time_;

  ObserverList<TaskObserver> task_observers_;
  ObserverList<DestructionObserver> destruction_observers_;
  std::shared_ptr<MessageLoopProxy> proxy_;
};

// A loop that dispatches window messages between its tasks.
class UIMessageLoop : public MessageLoop {
 public:
  UIMessageLoop();
  WinUIMessagePump* ui_pump() const;
};

// A loop that runs the completions of overlapped I/O between its tasks.
class IOMessageLoop : public MessageLoop {
 public:
  IOMessageLoop();
  WinIOMessagePump* io_pump() const;
};

}  // namespace nbase

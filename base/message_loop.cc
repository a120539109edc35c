#include "base/message_loop.h"

#include <algorithm>
#include <utility>

#include "base/default_message_pump.h"
#include "base/message_loop_proxy.h"
#include "base/thread_local_slot.h"
#include "base/win_message_pump.h"

namespace nbase {
namespace {

ThreadLocalSlot g_current_loop;

// At most this many rounds of discarding when a loop is destroyed: destroying a task may post
// new ones, and a task whose destructor always posts another must not hang the thread.
constexpr int kMaxDiscardRounds = 100;

// Heap order: the task that should run later ranks lower.
struct RunsLater {
  template <typename Task>
  bool operator()(const Task& a, const Task& b) const {
    if (a.run_time != b.run_time) return a.run_time > b.run_time;
    return a.sequence_num > b.sequence_num;
  }
};

}  // namespace

MessageLoop::MessageLoop()
    : MessageLoop(kTypeDefault, std::make_shared<DefaultMessagePump>()) {}

MessageLoop::MessageLoop(Type type, std::shared_ptr<MessagePump> pump)
    : type_(type), pump_(std::move(pump)) {
  static_assert(sizeof(void*) != 4 || sizeof(QueuedTask) == 32,
                "a queued task grew: the queues' blocks hold fewer tasks");
  if (g_current_loop.Get()) {
    OutputDebugStringA("nbase: a second MessageLoop was created on one thread\n");
  }
  g_current_loop.Set(this);
  proxy_ = MessageLoopProxy::Create(this);
}

// Detaching the proxy first closes the door for other threads, so that nothing can arrive after
// the last discarding round and leak. Tasks posted directly while tasks are being destroyed
// (by their destructors) are caught by the next round.
MessageLoop::~MessageLoop() {
  proxy_->DetachLoop();
  DiscardPendingTasks();
  destruction_observers_.Notify(&DestructionObserver::LoopDestroying);
  DiscardPendingTasks();
  if (g_current_loop.Get() == this) g_current_loop.Set(nullptr);
  std::shared_ptr<MessagePump> pump;
  {
    AutoLock lock(incoming_lock());
    pump.swap(pump_);
  }
  proxy_.reset();
}

MessageLoop* MessageLoop::current() { return static_cast<MessageLoop*>(g_current_loop.Get()); }

void MessageLoop::PostTask(Closure task) {
  PostIncoming(QueuedTask{MonoTime(), 0, true, std::move(task)});
}

void MessageLoop::PostDelayedTask(Closure task, TimeDelta delay) {
  PostIncoming(QueuedTask{MonoTime::Now() + delay, 0, true, std::move(task)});
}

void MessageLoop::PostTopLevelTask(Closure task) {
  PostIncoming(QueuedTask{MonoTime(), 0, false, std::move(task)});
}

void MessageLoop::PostTopLevelDelayedTask(Closure task, TimeDelta delay) {
  PostIncoming(QueuedTask{MonoTime::Now() + delay, 0, false, std::move(task)});
}

Lock& MessageLoop::incoming_lock() const { return proxy_->lock_; }

// Only the post that makes the queue non-empty wakes the pump: the loop takes the whole queue
// at once, so later posts ride on that wake-up. The pump is taken under the lock and woken
// outside it, so a slow wake-up never holds up other posters.
std::shared_ptr<MessagePump> MessageLoop::AddIncomingLocked(QueuedTask task) {
  bool was_empty = incoming_queue_.empty();
  EnqueueIncoming(std::move(task));
  if (was_empty && !incoming_queue_.empty()) return pump_;
  return nullptr;
}

void MessageLoop::PostIncoming(QueuedTask task) {
  std::shared_ptr<MessagePump> pump;
  {
    AutoLock lock(incoming_lock());
    pump = AddIncomingLocked(std::move(task));
  }
  if (pump) pump->WakeUp();
}

// An empty closure is dropped here: running it would throw on the loop's thread.
void MessageLoop::EnqueueIncoming(QueuedTask task) {
  if (!task.task) {
    OutputDebugStringA("nbase: an empty task was posted and dropped\n");
    return;
  }
  incoming_queue_.push_back(std::move(task));
}

void MessageLoop::Run() { RunInternal(nullptr, false); }

void MessageLoop::RunWithDispatcher(MessageDispatcher* dispatcher) {
  RunInternal(dispatcher, false);
}

void MessageLoop::RunUntilIdle() { RunInternal(nullptr, true); }

void MessageLoop::Quit() {
  if (run_frame_) run_frame_->quit_received = true;
}

int MessageLoop::run_depth() const { return run_frame_ ? run_frame_->run_depth : 0; }

// A run entered from inside a task is a nested run that asked for tasks to run, so nestable
// tasks are allowed for its duration; the setting of the outer level is restored afterwards.
void MessageLoop::RunInternal(MessageDispatcher* dispatcher, bool quit_when_idle) {
  RunFrame frame;
  frame.run_depth = run_frame_ ? run_frame_->run_depth + 1 : 1;
  frame.quit_received = quit_when_idle;
  frame.dispatcher = dispatcher;
  frame.previous = run_frame_;
  run_frame_ = &frame;
  bool outer_nestable_allowed = nestable_tasks_allowed_;
  nestable_tasks_allowed_ = true;

  // Only the window-message pump knows what to do with a dispatcher.
  auto* ui_pump = dispatcher ? dynamic_cast<WinUIMessagePump*>(pump_.get()) : nullptr;
  if (ui_pump) {
    ui_pump->RunWithDispatcher(this, dispatcher);
  } else {
    pump_->Run(this);
  }

  nestable_tasks_allowed_ = outer_nestable_allowed;
  run_frame_ = frame.previous;
}

// Swaps the whole incoming queue into the empty work queue: one short lock per batch.
void MessageLoop::ReloadWorkQueue() {
  if (!work_queue_.empty()) return;
  AutoLock lock(incoming_lock());
  incoming_queue_.swap(work_queue_);
}

// Delayed tasks pass through the work queue on their way to the delayed queue, which is where
// they get their sequence number: equal run times then keep their posting order.
bool MessageLoop::RunImmediateWork() {
  if (!nestable_tasks_allowed_) return false;
  for (;;) {
    ReloadWorkQueue();
    if (work_queue_.empty()) return false;
    do {
      QueuedTask task = std::move(work_queue_.front());
      work_queue_.pop_front();
      if (!task.run_time.is_null()) {
        AddToDelayedQueue(std::move(task));
      } else if (RunOrDefer(task)) {
        return true;
      }
    } while (!work_queue_.empty());
  }
}

void MessageLoop::AddToDelayedQueue(QueuedTask task) {
  uint64_t sequence_num = next_sequence_num_++;
  task.sequence_num = sequence_num;
  delayed_queue_.push_back(std::move(task));
  std::push_heap(delayed_queue_.begin(), delayed_queue_.end(), RunsLater());
  const QueuedTask& top = delayed_queue_.front();
  if (top.sequence_num == sequence_num) pump_->SetWakeUpTime(top.run_time);
}

// The clock is read only when the top task is not yet known to be due: while a backlog of due
// tasks drains, the cached recent time answers.
bool MessageLoop::RunDueDelayedWork(MonoTime* next_run_time) {
  if (!nestable_tasks_allowed_ || delayed_queue_.empty()) {
    recent_time_ = *next_run_time = MonoTime();
    return false;
  }
  MonoTime run_time = delayed_queue_.front().run_time;
  if (run_time > recent_time_) {
    recent_time_ = MonoTime::Now();
    if (run_time > recent_time_) {
      *next_run_time = run_time;
      return false;
    }
  }
  std::pop_heap(delayed_queue_.begin(), delayed_queue_.end(), RunsLater());
  QueuedTask task = std::move(delayed_queue_.back());
  delayed_queue_.pop_back();
  *next_run_time = delayed_queue_.empty() ? MonoTime() : delayed_queue_.front().run_time;
  return RunOrDefer(task);
}

// Top-level tasks that come up inside a nested run wait for the outermost level, where idle
// work picks them up.
bool MessageLoop::RunIdleWork() {
  if (run_depth() == 1 && !deferred_queue_.empty()) {
    QueuedTask task = std::move(deferred_queue_.front());
    deferred_queue_.pop_front();
    RunTask(task);
    return true;
  }
  if (run_frame_ && run_frame_->quit_received) pump_->Quit();
  return false;
}

bool MessageLoop::RunOrDefer(QueuedTask& task) {
  if (task.nestable || run_depth() == 1) {
    RunTask(task);
    return true;
  }
  deferred_queue_.push_back(std::move(task));
  return false;
}

// While a task runs, the loop runs no other task unless the task itself enters a nested run.
void MessageLoop::RunTask(QueuedTask& task) {
  nestable_tasks_allowed_ = false;
  task_observers_.Notify(&TaskObserver::BeforeTask);
  task.task();
  task_observers_.Notify(&TaskObserver::AfterTask);
  nestable_tasks_allowed_ = true;
}

// Destroys every queued task unrun. Delayed tasks go through the heap so that they are
// destroyed in the order they would have run. Returns whether any task was destroyed.
bool MessageLoop::DeletePendingTasks() {
  bool deleted = false;
  while (!work_queue_.empty()) {
    QueuedTask task = std::move(work_queue_.front());
    work_queue_.pop_front();
    if (!task.run_time.is_null()) AddToDelayedQueue(std::move(task));
    deleted = true;
  }
  while (!deferred_queue_.empty()) {
    QueuedTask task = std::move(deferred_queue_.front());
    deferred_queue_.pop_front();
    deleted = true;
  }
  while (!delayed_queue_.empty()) {
    std::pop_heap(delayed_queue_.begin(), delayed_queue_.end(), RunsLater());
    QueuedTask task = std::move(delayed_queue_.back());
    delayed_queue_.pop_back();
    deleted = true;
  }
  return deleted;
}

// A round ends the discarding only when it found nothing at all: a destroyed task may have
// posted immediate tasks as well as delayed ones.
void MessageLoop::DiscardPendingTasks() {
  for (int round = 0; round < kMaxDiscardRounds; ++round) {
    bool deleted = DeletePendingTasks();
    ReloadWorkQueue();
    deleted |= DeletePendingTasks();
    if (!deleted) return;
  }
  OutputDebugStringA("nbase: tasks kept posting while the loop was destroyed\n");
}

void MessageLoop::AddTaskObserver(TaskObserver* observer) {
  task_observers_.AddObserver(observer);
}

void MessageLoop::RemoveTaskObserver(TaskObserver* observer) {
  task_observers_.RemoveObserver(observer);
}

void MessageLoop::AddDestructionObserver(DestructionObserver* observer) {
  destruction_observers_.AddObserver(observer);
}

void MessageLoop::RemoveDestructionObserver(DestructionObserver* observer) {
  destruction_observers_.RemoveObserver(observer);
}

UIMessageLoop::UIMessageLoop() : MessageLoop(kTypeUI, std::make_shared<WinUIMessagePump>()) {}

WinUIMessagePump* UIMessageLoop::ui_pump() const {
  return static_cast<WinUIMessagePump*>(pump());
}

IOMessageLoop::IOMessageLoop() : MessageLoop(kTypeIO, std::make_shared<WinIOMessagePump>()) {}

WinIOMessagePump* IOMessageLoop::io_pump() const {
  return static_cast<WinIOMessagePump*>(pump());
}

}  // namespace nbase

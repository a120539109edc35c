/*
 * Tests the FrameworkThread lifecycle. Start creates the message loop on a new thread, runs Init
 * there and returns only after that. Stop runs the immediate tasks already posted, quits the loop,
 * runs Cleanup while the loop still exists, then destroys the loop. Other tests cover loops that
 * come from a factory, a failed start that can be retried, running the thread body on the calling
 * thread, and how priority numbers map onto Windows priorities.
 */
#include "base/framework_thread.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "base/message_loop.h"
#include "base/message_loop_proxy.h"
#include "gtest/gtest.h"
#include "tests/base/task_test_support.h"

namespace nbase {
namespace {

using nbase_test::Event;
using nbase_test::Reaper;
using nbase_test::Tracked;

// Records what happens on the thread, and on which thread.
class RecordingThread : public FrameworkThread {
 public:
  RecordingThread() : FrameworkThread("recording") {}
  // Stopping in the derived destructor means Cleanup still runs while this class's members exist.
  ~RecordingThread() override { Stop(); }

  // Atomic because Init and Cleanup write these on the worker thread while the test thread reads
  // them.
  std::atomic<DWORD> init_thread{0};
  std::atomic<DWORD> cleanup_thread{0};
  std::atomic<bool> loop_during_init{false};
  std::atomic<bool> loop_during_cleanup{false};
  std::atomic<int> cleanups{0};

 protected:
  void Init() override {
    init_thread = GetCurrentThreadId();
    // True only if the thread's current loop is already installed before Init and is the same loop
    // that message_loop() reports.
    loop_during_init = MessageLoop::current() != nullptr && MessageLoop::current() == message_loop();
  }
  void Cleanup() override {
    cleanup_thread = GetCurrentThreadId();
    loop_during_cleanup = MessageLoop::current() != nullptr;
    ++cleanups;
  }
};

TEST(FrameworkThreadTest, StartReturnsAfterInitRanOnTheNewThread) {
  Reaper reaper;
  RecordingThread thread;
  EXPECT_FALSE(thread.IsRunning());
  ASSERT_TRUE(thread.Start());
  EXPECT_TRUE(thread.IsRunning());
  EXPECT_EQ("recording", thread.name());
  EXPECT_NE(0u, thread.init_thread.load());  // no waiting: Init is done when Start returns
  EXPECT_NE(GetCurrentThreadId(), thread.init_thread.load());
  EXPECT_EQ(thread.thread_id(), thread.init_thread.load());
  EXPECT_TRUE(thread.loop_during_init);
  ASSERT_NE(nullptr, thread.message_loop());
  EXPECT_EQ(MessageLoop::kTypeDefault, thread.message_loop()->type());
  EXPECT_FALSE(thread.Start());  // already running

  thread.Stop();
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(nullptr, thread.message_loop());
  EXPECT_EQ(thread.init_thread.load(), thread.cleanup_thread.load());
  EXPECT_TRUE(thread.loop_during_cleanup);  // Cleanup runs before the loop is destroyed
  EXPECT_EQ(1, thread.cleanups.load());
}

// Stopping lets the immediate tasks already posted run, then ends the loop; delayed tasks that
// are not due yet are destroyed without running.
TEST(FrameworkThreadTest, StopRunsPostedImmediateTasksAndDestroysUndueDelayedOnes) {
  Reaper reaper;
  std::atomic<int> live{0};
  std::atomic<int> immediate_runs{0};
  std::atomic<int> delayed_runs{0};
  Event release;
  {
    RecordingThread thread;
    ASSERT_TRUE(thread.Start());
    std::shared_ptr<MessageLoopProxy> proxy = thread.message_loop()->message_loop_proxy();
    // This first task blocks the loop until release is signalled, so every post below is queued
    // before any task runs.
    ASSERT_TRUE(proxy->PostTask([&release] { release.Wait(); }));  // hold the loop busy
    for (int i = 0; i < 50; ++i) {
      ASSERT_TRUE(proxy->PostTask([&immediate_runs, guard = Tracked(&live)] { ++immediate_runs; }));
      ASSERT_TRUE(proxy->PostDelayedTask([&delayed_runs, guard = Tracked(&live)] { ++delayed_runs; },
                                         TimeDelta::FromSeconds(60)));
    }
    ASSERT_TRUE(proxy->PostTopLevelTask([&immediate_runs] { ++immediate_runs; }));
    release.Signal();
    thread.Stop();
    // After Stop the proxy is detached and refuses new tasks.
    EXPECT_FALSE(proxy->PostTask([] {}));
  }
  // 50 immediate tasks plus the top-level task make 51; the 60-second delayed tasks never came
  // due, and their guards were destroyed, so live is back to 0.
  EXPECT_EQ(51, immediate_runs.load());
  EXPECT_EQ(0, delayed_runs.load());
  EXPECT_EQ(0, live.load());
}

TEST(FrameworkThreadTest, DestroyingAThreadWhoseLoopEndedOnItsOwnJustJoinsIt) {
  Reaper reaper;
  auto thread = std::make_unique<RecordingThread>();
  ASSERT_TRUE(thread->Start());
  DWORD id = thread->thread_id();
  // A separate handle lets the test wait for the thread to end without calling Stop.
  HANDLE handle = OpenThread(SYNCHRONIZE, FALSE, id);
  ASSERT_NE(nullptr, handle);
  // The task quits the loop from inside, so the thread runs Cleanup and ends by itself.
  thread->message_loop()->PostTask([] { MessageLoop::current()->Quit(); });
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(handle, 20000));
  CloseHandle(handle);
  EXPECT_EQ(nullptr, thread->message_loop());
  EXPECT_EQ(1, thread->cleanups.load());
  thread.reset();  // posts its quit request through the detached proxy: refused, no crash
}

TEST(FrameworkThreadTest, UIAndIOLoopsRunTasksAndStop) {
  Reaper reaper;
  // Each loop type must run 20 immediate tasks plus one 15 ms delayed task worth 100, for 120 in
  // all, before Stop.
  for (MessageLoop::Type type : {MessageLoop::kTypeUI, MessageLoop::kTypeIO}) {
    std::atomic<int> runs{0};
    RecordingThread thread;
    ASSERT_TRUE(thread.StartWithLoop(type));
    EXPECT_EQ(type, thread.message_loop()->type());
    auto proxy = thread.message_loop()->message_loop_proxy();
    for (int i = 0; i < 20; ++i) proxy->PostTask([&runs] { ++runs; });
    proxy->PostDelayedTask([&runs] { runs += 100; }, TimeDelta::FromMilliseconds(15));
    while (runs.load() < 120) Sleep(5);
    thread.Stop();
    EXPECT_EQ(120, runs.load()) << "loop type " << type;
    EXPECT_EQ(1, thread.cleanups.load());
  }
}

// A loop made by a factory: it counts what is posted to it.
class CountingLoop : public MessageLoop {
 public:
  explicit CountingLoop(std::atomic<int>* posts) : posts_(posts) {}

 protected:
  // Counts every incoming task, including the quit request, and then queues it as the base loop
  // would.
  void EnqueueIncoming(QueuedTask task) override {
    ++*posts_;
    MessageLoop::EnqueueIncoming(std::move(task));
  }

 private:
  std::atomic<int>* posts_;
};

class CountingLoopFactory : public MessageLoopFactory {
 public:
  std::unique_ptr<MessageLoop> CreateMessageLoop() override {
    created_on = GetCurrentThreadId();
    return std::make_unique<CountingLoop>(&posts);
  }
  std::atomic<int> posts{0};
  std::atomic<DWORD> created_on{0};
};

TEST(FrameworkThreadTest, CustomLoopComesFromTheFactoryOnTheNewThread) {
  Reaper reaper;
  auto factory = std::make_shared<CountingLoopFactory>();
  std::atomic<int> runs{0};
  {
    RecordingThread thread;
    // A null factory is refused, and so is kTypeCustom without a factory.
    EXPECT_FALSE(thread.StartWithLoopFactory(nullptr));
    EXPECT_FALSE(thread.StartWithLoop(MessageLoop::kTypeCustom));
    ASSERT_TRUE(thread.StartWithLoopFactory(factory));
    EXPECT_EQ(thread.thread_id(), factory->created_on.load());
    thread.message_loop()->message_loop_proxy()->PostTask([&runs] { ++runs; });
    thread.Stop();
  }
  EXPECT_EQ(1, runs.load());
  // The count is 2 because it includes the quit request that Stop posts after the task.
  EXPECT_EQ(2, factory->posts.load());  // the task and the quit request
  EXPECT_EQ(1, factory.use_count());    // the thread let go of the factory
}

class NoLoopFactory : public MessageLoopFactory {
 public:
  // Makes no loop, which must make the start fail.
  std::unique_ptr<MessageLoop> CreateMessageLoop() override { return nullptr; }
};

// A thread that gets no loop cannot run a single task: its start failed, and the object can
// be started again.
TEST(FrameworkThreadTest, StartFailsWhenTheFactoryMakesNoLoop) {
  Reaper reaper;
  RecordingThread thread;
  EXPECT_FALSE(thread.StartWithLoopFactory(std::make_shared<NoLoopFactory>()));
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(nullptr, thread.message_loop());
  EXPECT_EQ(nullptr, thread.thread_handle());
  // Init still at 0 shows that Init never ran, and the same object then starts normally.
  EXPECT_EQ(0u, thread.init_thread.load());  // Init never ran
  ASSERT_TRUE(thread.Start());
  std::atomic<int> runs{0};
  EXPECT_TRUE(thread.message_loop()->message_loop_proxy()->PostTask([&runs] { ++runs; }));
  thread.Stop();
  EXPECT_EQ(1, runs.load());
}

TEST(FrameworkThreadTest, RunOnCurrentThreadRunsTheBodyHere) {
  Reaper reaper;
  // Init posts a task that quits the loop, so RunOnCurrentThread returns after init, task and
  // cleanup, in that order.
  class HereThread : public FrameworkThread {
   public:
    HereThread() : FrameworkThread("here") {}
    std::vector<std::string> log;

   protected:
    void Init() override {
      log.push_back("init");
      MessageLoop::current()->PostTask([this] {
        log.push_back("task");
        MessageLoop::current()->Quit();
      });
    }
    void Cleanup() override { log.push_back("cleanup"); }
  };
  // Each type gets a fresh thread object, and after each run the calling thread is left with no
  // current loop.
  for (int type : {MessageLoop::kTypeDefault, MessageLoop::kTypeUI}) {
    HereThread thread;
    thread.RunOnCurrentThread(type);
    std::vector<std::string> expected = {"init", "task", "cleanup"};
    EXPECT_EQ(expected, thread.log);
    EXPECT_EQ(nullptr, thread.message_loop());
    EXPECT_EQ(nullptr, MessageLoop::current());
    EXPECT_FALSE(thread.IsRunning());
  }
}

TEST(FrameworkThreadTest, PriorityIsMappedOntoWindowsPriorities) {
  Reaper reaper;
  struct Case {
    int priority;
    int expected;
  } cases[] = {{0, THREAD_PRIORITY_NORMAL},       {1, THREAD_PRIORITY_LOWEST},
               {2, THREAD_PRIORITY_BELOW_NORMAL}, {3, THREAD_PRIORITY_HIGHEST},
               {4, THREAD_PRIORITY_TIME_CRITICAL}, {9, THREAD_PRIORITY_BELOW_NORMAL}};
  for (const Case& c : cases) {
    RecordingThread thread;
    thread.set_thread_priority(c.priority);
    ASSERT_TRUE(thread.Start());
    // Starts at -100, which matches none of the expected levels, so a task that never ran cannot
    // pass.
    std::atomic<int> seen{-100};
    thread.message_loop()->message_loop_proxy()->PostTask(
        [&seen] { seen = GetThreadPriority(GetCurrentThread()); });
    // Stop runs the posted immediate task first, so seen holds the worker thread's priority by
    // this point.
    thread.Stop();
    EXPECT_EQ(c.expected, seen.load()) << "priority " << c.priority;
  }
}

}  // namespace
}  // namespace nbase

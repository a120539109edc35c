#include "base/message_loop.h"

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "base/message_loop_proxy.h"
#include "gtest/gtest.h"
#include "tests/base/task_test_support.h"

namespace nbase {
namespace {

using nbase_test::Reaper;
using nbase_test::Tracked;
using nbase_test::WhenDestroyed;

// Holds the clock still while a batch of tasks is posted, so that their run times are equal.
uint32_t g_frozen_ms = 0;
uint32_t FrozenClock() { return g_frozen_ms; }

class ScopedFrozenClock {
 public:
  ScopedFrozenClock() {
    g_frozen_ms = timeGetTime();
    MonoTime::SetClockSourceForTesting(&FrozenClock);
  }
  ~ScopedFrozenClock() { MonoTime::SetClockSourceForTesting(nullptr); }
};

TEST(MessageLoopTest, CurrentIsTheLoopOfThisThreadWhileItExists) {
  EXPECT_EQ(nullptr, MessageLoop::current());
  {
    MessageLoop loop;
    EXPECT_EQ(&loop, MessageLoop::current());
    EXPECT_EQ(MessageLoop::kTypeDefault, loop.type());
    EXPECT_EQ(0, loop.run_depth());
  }
  EXPECT_EQ(nullptr, MessageLoop::current());
}

TEST(MessageLoopTest, EqualDelaysKeepPostingOrderAndShorterDelaysPostedLaterRunFirst) {
  Reaper reaper;
  MessageLoop loop;
  std::string order;
  {
    ScopedFrozenClock frozen;  // every task below gets its run time from the same instant
    for (char c = 'a'; c <= 'p'; ++c) {
      loop.PostDelayedTask([&order, c] { order += c; }, TimeDelta::FromMilliseconds(40));
    }
    loop.PostDelayedTask([&order] { order += '1'; }, TimeDelta::FromMilliseconds(15));
    loop.PostDelayedTask([&order] { order += '0'; }, TimeDelta::FromMilliseconds(5));
  }
  loop.PostDelayedTask([&loop] { loop.Quit(); }, TimeDelta::FromMilliseconds(200));
  loop.Run();
  EXPECT_EQ("01abcdefghijklmnop", order);
}

TEST(MessageLoopTest, DelayedTasksNeverRunEarly) {
  Reaper reaper;
  MessageLoop loop;
  std::vector<TimeDelta> lateness;
  for (int ms : {30, 10, 20}) {
    MonoTime due = MonoTime::Now() + TimeDelta::FromMilliseconds(ms);
    loop.PostDelayedTask([&lateness, due] { lateness.push_back(MonoTime::Now() - due); },
                         TimeDelta::FromMilliseconds(ms));
  }
  loop.PostDelayedTask([&loop] { loop.Quit(); }, TimeDelta::FromMilliseconds(60));
  loop.Run();
  ASSERT_EQ(3u, lateness.size());
  for (TimeDelta late : lateness) EXPECT_GE(late, TimeDelta());
}

TEST(MessageLoopTest, ImmediateTasksRunBeforeDelayedOnesPostedEarlier) {
  Reaper reaper;
  MessageLoop loop;
  std::string order;
  loop.PostDelayedTask([&order] { order += 'd'; }, TimeDelta::FromMicroseconds(1));
  loop.PostTask([&order] { order += 'i'; });
  Sleep(2);
  loop.RunUntilIdle();
  EXPECT_EQ("id", order);
}

TEST(MessageLoopTest, RunUntilIdleLeavesTasksThatAreNotDueYet) {
  Reaper reaper;
  MessageLoop loop;
  int runs = 0;
  loop.PostTask([&runs] { ++runs; });
  loop.PostDelayedTask([&runs] { runs += 100; }, TimeDelta::FromSeconds(30));
  loop.RunUntilIdle();
  EXPECT_EQ(1, runs);
}

TEST(MessageLoopTest, QuitEndsTheRunOnceTheRunnableTasksAreDone) {
  Reaper reaper;
  MessageLoop loop;
  std::string order;
  loop.PostTask([&] {
    order += 'q';
    loop.Quit();
    loop.PostTask([&order] { order += 'b'; });  // runnable before the loop becomes idle
  });
  loop.PostTask([&order] { order += 'a'; });
  loop.PostDelayedTask([&order] { order += 'x'; }, TimeDelta::FromSeconds(30));
  loop.Run();
  EXPECT_EQ("qab", order);
}

// A top-level task that comes up during a nested run waits in the deferred queue until the
// loop is back at depth 1.
TEST(MessageLoopTest, TopLevelTaskPostedInANestedRunWaitsForTheOuterLevel) {
  Reaper reaper;
  MessageLoop loop;
  std::vector<std::string> log;
  loop.PostTask([&] {
    log.push_back("outer");
    loop.PostTask([&] {
      log.push_back("nested:" + std::to_string(loop.run_depth()));
      loop.PostTopLevelTask([&] { log.push_back("top:" + std::to_string(loop.run_depth())); });
      loop.PostTask([&] { log.push_back("nestable:" + std::to_string(loop.run_depth())); });
    });
    loop.RunUntilIdle();  // nested run, depth 2
    log.push_back("nested run returned");
  });
  loop.RunUntilIdle();
  std::vector<std::string> expected = {"outer", "nested:2", "nestable:2", "nested run returned",
                                       "top:1"};
  EXPECT_EQ(expected, log);
}

TEST(MessageLoopTest, TasksDoNotRunInsideATaskUnlessItRunsTheLoop) {
  Reaper reaper;
  MessageLoop loop;
  std::string order;
  loop.PostTask([&] {
    order += '1';
    loop.PostTask([&order] { order += '3'; });
    order += '2';
  });
  loop.RunUntilIdle();
  EXPECT_EQ("123", order);
}

class CountingTaskObserver : public MessageLoop::TaskObserver {
 public:
  void BeforeTask() override { log += '<'; }
  void AfterTask() override { log += '>'; }
  std::string log;
};

class DestructionRecorder : public MessageLoop::DestructionObserver {
 public:
  explicit DestructionRecorder(std::atomic<int>* live) : live_(live) {}
  void LoopDestroying() override { live_when_notified = live_->load(); ++notified; }
  std::atomic<int>* live_;
  int live_when_notified = -1;
  int notified = 0;
};

TEST(MessageLoopTest, ObserversSeeEachTaskAndTheDestruction) {
  Reaper reaper;
  std::atomic<int> live{0};
  CountingTaskObserver tasks;
  DestructionRecorder destruction(&live);
  {
    MessageLoop loop;
    loop.AddTaskObserver(&tasks);
    loop.AddDestructionObserver(&destruction);
    loop.PostTask([&tasks] { tasks.log += 't'; });
    loop.PostTask([&tasks] { tasks.log += 'u'; });
    loop.RunUntilIdle();
    loop.PostDelayedTask([guard = Tracked(&live)] {}, TimeDelta::FromSeconds(30));
  }
  EXPECT_EQ("<t><u>", tasks.log);
  EXPECT_EQ(1, destruction.notified);
  EXPECT_EQ(0, destruction.live_when_notified);  // pending tasks were gone by then
}

// Pending tasks are destroyed unrun when the loop goes, delayed ones in the order in which they
// would have run.
TEST(MessageLoopTest, DestructionDestroysPendingTasksUnrunDelayedOnesInRunOrder) {
  Reaper reaper;
  std::atomic<int> live{0};
  std::string destroyed;
  bool ran = false;
  {
    MessageLoop loop;
    for (int s : {3, 1, 2}) {
      char name = static_cast<char>('0' + s);
      loop.PostDelayedTask([&ran, guard = Tracked(&live),
                            hook = WhenDestroyed([&destroyed, name] { destroyed += name; })] {
        ran = true;
      }, TimeDelta::FromSeconds(100 * s));
    }
    loop.PostTask([&ran, guard = Tracked(&live)] { ran = true; });
    loop.PostTopLevelTask([&ran, guard = Tracked(&live)] { ran = true; });
    EXPECT_EQ(5, live.load());
  }
  EXPECT_FALSE(ran);
  EXPECT_EQ(0, live.load());
  EXPECT_EQ("123", destroyed);
}

// Destroying a task may post new tasks; each of them is destroyed too, also when it is an
// immediate task whose own destruction posts yet another, and all of them before the
// destruction observers hear that the loop goes.
void PostChain(int remaining, std::atomic<int>* live, int* ran) {
  MessageLoop* loop = MessageLoop::current();
  if (!loop) return;  // too late: the loop has let go of this thread
  loop->PostTask([ran, guard = Tracked(live), hook = WhenDestroyed([=] {
                    if (remaining > 0) PostChain(remaining - 1, live, ran);
                  })] { ++*ran; });
}

TEST(MessageLoopTest, TasksPostedByDestroyedTasksAreDestroyedToo) {
  Reaper reaper;
  std::atomic<int> live{0};
  DestructionRecorder destruction(&live);
  int ran = 0;
  {
    MessageLoop loop;
    loop.AddDestructionObserver(&destruction);
    PostChain(5, &live, &ran);
    loop.PostDelayedTask([&ran, guard = Tracked(&live)] { ++ran; }, TimeDelta::FromSeconds(30));
  }
  EXPECT_EQ(0, ran);
  EXPECT_EQ(0, destruction.live_when_notified);
  EXPECT_EQ(0, live.load());
}

TEST(MessageLoopTest, ProxyPostWithZeroDelayIsAnImmediateTask) {
  Reaper reaper;
  MessageLoop loop;
  std::shared_ptr<MessageLoopProxy> proxy = loop.message_loop_proxy();
  std::string order;
  // Posted first; were it a delayed task it would run after the immediate task posted next.
  ASSERT_TRUE(proxy->PostDelayedTask([&order] { order += 'z'; }, TimeDelta()));
  ASSERT_TRUE(proxy->PostTask([&order] { order += 'i'; }));
  ASSERT_TRUE(proxy->PostTopLevelDelayedTask([&order] { order += 't'; }, TimeDelta()));
  ASSERT_TRUE(proxy->PostTask([&order] { order += 'j'; }));
  loop.RunUntilIdle();
  EXPECT_EQ("zitj", order);
}

TEST(MessageLoopTest, ProxyRefusesPostsOnceTheLoopIsGone) {
  Reaper reaper;
  std::atomic<int> live{0};
  bool ran = false;
  std::shared_ptr<MessageLoopProxy> proxy;
  {
    MessageLoop loop;
    proxy = loop.message_loop_proxy();
    EXPECT_TRUE(proxy->IsOnLoopThread());
  }
  EXPECT_FALSE(proxy->IsOnLoopThread());
  EXPECT_FALSE(proxy->PostTask([&ran, guard = Tracked(&live)] { ran = true; }));
  EXPECT_FALSE(proxy->PostDelayedTask([&ran, guard = Tracked(&live)] { ran = true; },
                                      TimeDelta::FromMilliseconds(1)));
  EXPECT_FALSE(proxy->PostTopLevelTask([&ran, guard = Tracked(&live)] { ran = true; }));
  EXPECT_FALSE(proxy->PostTopLevelDelayedTask([&ran, guard = Tracked(&live)] { ran = true; },
                                              TimeDelta()));
  EXPECT_EQ(0, live.load());  // each refused task was destroyed right away, on this thread
  EXPECT_FALSE(ran);
  // A new loop on the same thread is a different loop: the old proxy stays detached.
  MessageLoop next_loop;
  EXPECT_FALSE(proxy->IsOnLoopThread());
  EXPECT_FALSE(proxy->PostTask([&ran] { ran = true; }));
  next_loop.RunUntilIdle();
  EXPECT_FALSE(ran);
}

// Calling an empty closure throws; none may reach the loop, whichever way it is posted.
TEST(MessageLoopTest, EmptyTasksAreRefusedByTheProxyAndDroppedByTheLoop) {
  Reaper reaper;
  MessageLoop loop;
  std::shared_ptr<MessageLoopProxy> proxy = loop.message_loop_proxy();
  const Closure empty;
  const TimeDelta soon = TimeDelta::FromMicroseconds(1);
  EXPECT_FALSE(proxy->PostTask(empty));
  EXPECT_FALSE(proxy->PostDelayedTask(empty, soon));
  EXPECT_FALSE(proxy->PostDelayedTask(empty, TimeDelta()));
  EXPECT_FALSE(proxy->PostTopLevelTask(empty));
  EXPECT_FALSE(proxy->PostTopLevelDelayedTask(empty, soon));
  loop.PostTask(empty);
  loop.PostDelayedTask(empty, soon);
  loop.PostTopLevelTask(empty);
  loop.PostTopLevelDelayedTask(empty, soon);
  std::string ran;
  loop.PostDelayedTask([&ran] { ran += 'd'; }, soon);
  loop.PostTask([&ran] { ran += 'i'; });
  Sleep(2);
  loop.RunUntilIdle();
  EXPECT_EQ("id", ran);
}

DWORD WINAPI AskFromAnotherThread(void* param) {
  return static_cast<MessageLoopProxy*>(param)->IsOnLoopThread() ? 1 : 0;
}

TEST(MessageLoopTest, ProxyKnowsWhetherTheCallerRunsItsLoop) {
  MessageLoop loop;
  std::shared_ptr<MessageLoopProxy> proxy = loop.message_loop_proxy();
  HANDLE thread = CreateThread(nullptr, 0, &AskFromAnotherThread, proxy.get(), 0, nullptr);
  ASSERT_NE(nullptr, thread);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 20000));
  DWORD answer = 2;
  GetExitCodeThread(thread, &answer);
  CloseHandle(thread);
  EXPECT_EQ(0u, answer);
  EXPECT_TRUE(proxy->IsOnLoopThread());
}

}  // namespace
}  // namespace nbase

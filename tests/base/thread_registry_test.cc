/*
 * Tests the registry that maps an integer identifier to the message loop of the thread that
 * registered under it. RegisteredThread registers from Init and unregisters from Cleanup unless
 * told not to. Call runs a lambda on the worker's loop and blocks until it finishes, which is how
 * the tests make registry calls that act on the calling thread. The cases cover counted
 * registrations, refusals that leave the map unchanged, and an identifier freed when its thread
 * ends even without unregistering. Others cover posting by identifier and repeated tasks bound
 * weakly to an owner that may be destroyed.
 */
#include "base/thread_registry.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>

#include "base/framework_thread.h"
#include "base/message_loop.h"
#include "base/message_loop_proxy.h"
#include "gtest/gtest.h"
#include "tests/base/task_test_support.h"

namespace nbase {
namespace {

using nbase_test::Event;
using nbase_test::Reaper;
using nbase_test::Tracked;

// A worker that registers under its identifier in Init and, unless told to forget, removes the
// registration in Cleanup.
class RegisteredThread : public FrameworkThread {
 public:
  // unregister = false leaves the registration behind on purpose, for the test of cleanup at
  // thread end.
  explicit RegisteredThread(int identifier, bool unregister = true)
      : FrameworkThread("registered"), identifier_(identifier), unregister_(unregister) {}
  ~RegisteredThread() override { Stop(); }

  bool registered() const { return registered_; }

  // Runs |fn| on the thread and waits for it.
  template <typename Fn>
  auto Call(Fn fn) -> decltype(fn()) {
    // Value-initialized, so the result stays false or zero unless the task writes it.
    decltype(fn()) result{};
    Event done;
    message_loop()->message_loop_proxy()->PostTask([&] {
      result = fn();
      done.Signal();
    });
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(done.Wait());
    return result;
  }

 protected:
  void Init() override { registered_ = ThreadRegistry::RegisterThread(identifier_); }
  void Cleanup() override {
    if (unregister_) ThreadRegistry::UnregisterThread();
  }

 private:
  int identifier_;
  bool unregister_;
  // Atomic because Init writes it on the worker thread while the test thread reads it.
  std::atomic<bool> registered_{false};
};

TEST(ThreadRegistryTest, RegisteringTwiceFromOneThreadNeedsTwoUnregistrations) {
  Reaper reaper;
  RegisteredThread thread(40);
  ASSERT_TRUE(thread.Start());
  ASSERT_TRUE(thread.registered());
  // A second registration of the same identifier from the same thread succeeds and is counted. The
  // next steps show that it takes two unregistrations to clear it.
  EXPECT_TRUE(thread.Call([] { return ThreadRegistry::RegisterThread(40); }));
  EXPECT_NE(nullptr, ThreadRegistry::FindLoopProxy(40));
  thread.Call([] {
    ThreadRegistry::UnregisterThread();
    return true;
  });
  EXPECT_NE(nullptr, ThreadRegistry::FindLoopProxy(40)) << "one registration is left";
  thread.Call([] {
    ThreadRegistry::UnregisterThread();
    return true;
  });
  EXPECT_EQ(nullptr, ThreadRegistry::FindLoopProxy(40));
  thread.Call([] {  // an unregistration too many changes nothing
    ThreadRegistry::UnregisterThread();
    return true;
  });
  EXPECT_EQ(nullptr, ThreadRegistry::FindLoopProxy(40));
}

TEST(ThreadRegistryTest, RegistrationIsRefusedWhereItWouldBeAmbiguous) {
  Reaper reaper;
  RegisteredThread owner(41);
  RegisteredThread other(42);
  ASSERT_TRUE(owner.Start());
  ASSERT_TRUE(other.Start());
  ASSERT_TRUE(owner.registered());
  struct Case {
    const char* what;
    int identifier;
  } refused[] = {
      {"identifier held by another thread", 41},
      {"negative identifier", -1},
      {"very negative identifier", -100000},
      {"second identifier while holding one", 43},
  };
  // Each case runs on other, which already holds 42. The same identifier 41 is accepted again only
  // on the thread that holds it, as the first test shows.
  for (const Case& c : refused) {
    int id = c.identifier;
    EXPECT_FALSE(other.Call([id] { return ThreadRegistry::RegisterThread(id); })) << c.what;
  }
  // The test's own thread runs no framework loop, so it cannot register.
  EXPECT_FALSE(ThreadRegistry::RegisterThread(44)) << "not a framework thread";
  // The refusals changed nothing.
  EXPECT_EQ(owner.message_loop()->message_loop_proxy(), ThreadRegistry::FindLoopProxy(41));
  EXPECT_EQ(other.message_loop()->message_loop_proxy(), ThreadRegistry::FindLoopProxy(42));
  EXPECT_EQ(nullptr, ThreadRegistry::FindLoopProxy(43));
  EXPECT_EQ(nullptr, ThreadRegistry::FindLoopProxy(-1));
}

TEST(ThreadRegistryTest, IdentifierIsFreeAgainAfterItsThreadEnded) {
  Reaper reaper;
  {
    RegisteredThread first(45);
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(first.registered());
  }
  // first was stopped by its destructor, and its Cleanup unregistered 45.
  EXPECT_EQ(nullptr, ThreadRegistry::FindLoopProxy(45));
  RegisteredThread second(45);
  ASSERT_TRUE(second.Start());
  EXPECT_TRUE(second.registered());
}

// A thread that never unregisters must not leave the registry pointing at a thread that has
// ended (or, once its object is gone, at freed memory).
TEST(ThreadRegistryTest, RegistrationLeftBehindIsRemovedWhenTheThreadEnds) {
  Reaper reaper;
  RegisteredThread forgetful(46, /*unregister=*/false);
  RegisteredThread successor(46);
  ASSERT_TRUE(forgetful.Start());
  ASSERT_TRUE(forgetful.registered());
  // Cleanup skips unregistering here, yet the entry for 46 must be gone once Stop returns.
  forgetful.Stop();
  EXPECT_EQ(nullptr, ThreadRegistry::FindLoopProxy(46));
  EXPECT_FALSE(ThreadRegistry::PostTask(46, [] {}));
  ASSERT_TRUE(successor.Start());
  EXPECT_TRUE(successor.registered());
}

TEST(ThreadRegistryTest, PostTaskRunsOnTheRegisteredThreadOrRefuses) {
  Reaper reaper;
  std::atomic<int> live{0};
  // Nothing is registered under 47 yet. The post is refused and its closure destroyed, so live is
  // back to 0.
  EXPECT_FALSE(ThreadRegistry::PostTask(47, [guard = Tracked(&live)] {}));
  EXPECT_EQ(0, live.load());

  RegisteredThread thread(47);
  ASSERT_TRUE(thread.Start());
  Event ran;
  std::atomic<DWORD> ran_on{0};
  EXPECT_TRUE(ThreadRegistry::PostTask(47, [&] {
    ran_on = GetCurrentThreadId();
    ran.Signal();
  }));
  ASSERT_TRUE(ran.Wait());
  EXPECT_EQ(thread.thread_id(), ran_on.load());
  // Refused even though 47 is registered.
  EXPECT_FALSE(ThreadRegistry::PostTask(47, Closure())) << "an empty task is refused";
  thread.Stop();
  // After Stop the identifier behaves as if it had never been registered, and the refused closure
  // is destroyed.
  EXPECT_FALSE(ThreadRegistry::PostTask(47, [guard = Tracked(&live)] {}));
  EXPECT_EQ(0, live.load());
}

// Counts runs on the target thread; may be destroyed by its own task.
class Ticker : public SupportWeakCallback {
 public:
  // BindWeak comes from SupportWeakCallback. The tests below expect callbacks bound this way to
  // stop running once the Ticker is deleted.
  explicit Ticker(std::atomic<int>* runs) : runs_(runs) {}
  std::atomic<int>* runs_;
};

TEST(ThreadRegistryTest, RepeatedTaskRunsTheRequestedNumberOfTimes) {
  Reaper reaper;
  RegisteredThread thread(48);
  ASSERT_TRUE(thread.Start());
  struct Case {
    int times;
    bool posted;
    int runs;
  } cases[] = {{1, true, 1}, {3, true, 3}, {0, false, 0}, {-2, false, 0}};
  for (const Case& c : cases) {
    std::atomic<int> runs{0};
    Ticker ticker(&runs);
    MonoTime start = MonoTime::Now();
    EXPECT_EQ(c.posted, ThreadRegistry::PostRepeatedTask(
                            48, ticker.BindWeak(Closure([&runs] { ++runs; })),
                            TimeDelta::FromMilliseconds(10), c.times))
        << "times " << c.times;
    while (runs.load() < c.runs) Sleep(2);
    // 150 ms is fifteen 10 ms intervals, enough for an unwanted extra run to show up.
    Sleep(150);  // room for runs that should not come
    EXPECT_EQ(c.runs, runs.load()) << "times " << c.times;
    if (c.runs > 0) {  // each run waits for the delay after the previous one
      // For times 3 this means at least 30 ms since start, so the first run also waited a full
      // delay.
      EXPECT_GE(MonoTime::Now() - start, TimeDelta::FromMilliseconds(10 * c.runs));
    }
  }
  // 49 has no registered thread, so the post is refused even though its flag is alive.
  EXPECT_FALSE(ThreadRegistry::PostRepeatedTask(
      49, WeakCallback<Closure>(std::make_shared<WeakFlag>(), [] {}),
      TimeDelta::FromMilliseconds(1), 1));
}

TEST(ThreadRegistryTest, EndlessRepeatStopsSilentlyWhenTheOwnerIsDestroyed) {
  Reaper reaper;
  RegisteredThread thread(50);
  ASSERT_TRUE(thread.Start());
  std::atomic<int> runs{0};

  // Destroyed from another task on the same thread, between two runs.
  auto* ticker = new Ticker(&runs);
  ASSERT_TRUE(ThreadRegistry::PostRepeatedTask(
      50, ticker->BindWeak(Closure([ticker] { ++*ticker->runs_; })),
      TimeDelta::FromMilliseconds(5), -1));
  while (runs.load() < 5) Sleep(2);
  // The delete runs as a task on the loop thread, so it falls between two runs of the repeated
  // task rather than inside one.
  thread.Call([ticker] {
    delete ticker;
    return true;
  });
  int runs_at_destruction = runs.load();
  Sleep(150);
  // No run may follow the deletion.
  EXPECT_EQ(runs_at_destruction, runs.load());

  // Destroyed by its own run.
  std::atomic<int> self_runs{0};
  auto* self_destroying = new Ticker(&self_runs);
  ASSERT_TRUE(ThreadRegistry::PostRepeatedTask(
      50, self_destroying->BindWeak(Closure([self_destroying] {
        // The run that brings the count to 4 deletes its own owner. Every later repetition must be
        // skipped, so the count stays at 4.
        if (++*self_destroying->runs_ == 4) delete self_destroying;
      })),
      TimeDelta::FromMilliseconds(5), -1));
  while (self_runs.load() < 4) Sleep(2);
  Sleep(150);
  EXPECT_EQ(4, self_runs.load());
}

}  // namespace
}  // namespace nbase

// Several threads post into a loop while its thread is being stopped.

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/framework_thread.h"
#include "base/message_loop.h"
#include "base/message_loop_proxy.h"
#include "base/thread_registry.h"
#include "gtest/gtest.h"
#include "tests/base/task_test_support.h"

namespace nbase {
namespace {

using nbase_test::Event;
using nbase_test::Reaper;
using nbase_test::Tracked;

// Identifier the stressed thread registers under in Init. Every fourth post goes through the
// registry to it.
constexpr int kIdentifier = 60;
// Four posters times 4000 posts gives 16000 slots per round, one slot for each post.
constexpr int kPosters = 4;
constexpr int kPostsPerPoster = 4000;

// The destructor calls Stop, so resetting the owning unique_ptr stops and joins the thread.
// Cleanup raises the flag that every posted closure checks when it runs.
class StressedThread : public FrameworkThread {
 public:
  explicit StressedThread(std::atomic<bool>* loop_ended)
      : FrameworkThread("stressed"), loop_ended_(loop_ended) {}
  ~StressedThread() override { Stop(); }

 protected:
  void Init() override { ThreadRegistry::RegisterThread(kIdentifier); }
  // Runs after the loop has stopped. The flag is set before unregistering, so a task that still
  // runs from here on, through either route, is counted in late_runs.
  void Cleanup() override {
    *loop_ended_ = true;  // from here on no task of this thread may run
    ThreadRegistry::UnregisterThread();
  }

 private:
  std::atomic<bool>* loop_ended_;
};

// One per post. runs is atomic because the loop thread bumps it. accepted is written only by its
// poster and read by the main thread only after the posters are joined.
struct Slot {
  std::atomic<int> runs{0};
  bool accepted = false;
};

// State shared by the main thread, the posters and the loop thread. live counts the Tracked copies
// still alive, whether their closure ran, was refused or was dropped.
struct Round {
  std::shared_ptr<MessageLoopProxy> proxy;
  std::atomic<bool> loop_ended{false};
  std::atomic<bool> stop_posting{false};
  std::atomic<int> live{0};
  std::atomic<int> late_runs{0};
  std::atomic<DWORD> wrong_thread_runs{0};
  DWORD loop_thread = 0;
  // Posters sleep 1 ms after every burst-th post. RunRound sets 2 for UI loops and 16 otherwise.
  int burst = 16;
  Event go;
  std::vector<std::unique_ptr<Slot[]>> slots;
};

struct PosterArgs {
  Round* round;
  int index;
};

// Mixes every way of posting: through the registry, and immediate, delayed and top-level posts
// through the proxy.
DWORD WINAPI Post(void* param) {
  auto* args = static_cast<PosterArgs*>(param);
  Round* round = args->round;
  // Each poster writes only its own slot array, so the slots need no lock.
  Slot* slots = round->slots[args->index].get();
  // Posters start together, after proxy and loop_thread have been set.
  round->go.Wait();
  for (int i = 0; i < kPostsPerPoster && !round->stop_posting; ++i) {
    Slot* slot = &slots[i];
    // The Tracked copy in the capture keeps live above zero until this closure and all its copies
    // are destroyed.
    Closure task = [round, slot, guard = Tracked(&round->live)] {
      if (round->loop_ended) ++round->late_runs;
      if (GetCurrentThreadId() != round->loop_thread) ++round->wrong_thread_runs;
      ++slot->runs;
    };
    // i % 4 picks the route: i = 6 takes case 2 with a 6 µs delay, and i = 3001 takes case 1.
    // Delays run from 0 to 2999 µs.
    switch (i % 4) {
      case 0: slot->accepted = ThreadRegistry::PostTask(kIdentifier, std::move(task)); break;
      case 1: slot->accepted = round->proxy->PostTask(std::move(task)); break;
      case 2:
        slot->accepted = round->proxy->PostDelayedTask(std::move(task),
                                                       TimeDelta::FromMicroseconds(i % 3000));
        break;
      default: slot->accepted = round->proxy->PostTopLevelTask(std::move(task)); break;
    }
    // Paced, so that the loop goes idle now and then and can stop. A pass of the UI pump asks
    // the system for messages, so that loop drains more slowly.
    if (i % round->burst == 0) Sleep(1);
  }
  return 0;
}

void RunRound(MessageLoop::Type type, DWORD stop_after_ms) {
  Round round;
  round.burst = type == MessageLoop::kTypeUI ? 2 : 16;
  // All slots are allocated before any thread starts, so no poster sees the vector change.
  for (int p = 0; p < kPosters; ++p) round.slots.emplace_back(new Slot[kPostsPerPoster]);
  auto thread = std::make_unique<StressedThread>(&round.loop_ended);
  ASSERT_TRUE(thread->StartWithLoop(type));
  round.proxy = thread->message_loop()->message_loop_proxy();
  // Set before go is signaled, so the closures compare against a settled id.
  round.loop_thread = thread->thread_id();

  std::vector<PosterArgs> args;
  // args is filled completely before any thread gets &args[p], so no later push_back can move what
  // the threads point to.
  for (int p = 0; p < kPosters; ++p) args.push_back({&round, p});
  std::vector<HANDLE> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.push_back(CreateThread(nullptr, 0, &Post, &args[p], 0, nullptr));
  }
  round.go.Signal();
  // The stop lands at a different moment each round, depending on stop_after_ms.
  Sleep(stop_after_ms);
  thread.reset();  // stops and joins
  Sleep(5);  // posts keep coming after the loop is gone
  // Until now posters kept posting into the stopped loop, which exercises refused posts.
  round.stop_posting = true;
  // Slots are read only after every poster has exited, so accepted and runs are final.
  ASSERT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(kPosters, posters.data(), TRUE, 20000));
  for (HANDLE poster : posters) CloseHandle(poster);

  // An accepted post that never ran is allowed. The checks are that no task ran twice, no refused
  // task ran, none ran late or on another thread, and no closure is still alive.
  int ran = 0, refused = 0;
  for (int p = 0; p < kPosters; ++p) {
    for (int i = 0; i < kPostsPerPoster; ++i) {
      const Slot& slot = round.slots[p][i];
      ASSERT_LE(slot.runs.load(), 1) << "task ran twice";
      if (!slot.accepted) {
        ASSERT_EQ(0, slot.runs.load()) << "refused task ran";
      }
      ran += slot.runs;
      refused += slot.accepted ? 0 : 1;
    }
  }
  EXPECT_EQ(0, round.late_runs.load()) << "a task ran after its loop ended";
  EXPECT_EQ(0u, round.wrong_thread_runs.load());
  EXPECT_EQ(0, round.live.load()) << "closures leaked";
  EXPECT_GT(ran, 0);
  printf("loop type %d, stopped after %lu ms: %d tasks ran, %d posts refused\n",
         static_cast<int>(type), static_cast<unsigned long>(stop_after_ms), ran, refused);
}

TEST(TaskStressTest, PostingWhileTheLoopThreadStops) {
  Reaper reaper(60000);
  // Even rounds use the default loop and odd rounds the UI loop. The stop delay grows from 2 ms in
  // round 0 to 51 ms in round 7.
  for (int round = 0; round < 8; ++round) {
    MessageLoop::Type type = round % 2 ? MessageLoop::kTypeUI : MessageLoop::kTypeDefault;
    RunRound(type, 2 + 7 * round);
    // An ASSERT inside RunRound returns only from RunRound, so the test checks for it here.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace nbase

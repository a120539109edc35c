// Cross-thread task throughput and wake-up latency of the nbase loops, each next to a minimal
// queue doing the same work in the same run, plus what the Windows calls on the loops' paths
// cost here and where a task's time goes inside a loop.
//
//   task_bench.exe [tasks_per_poster] [latency_samples]

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/framework_thread.h"
#include "base/lock.h"
#include "base/message_loop.h"
#include "base/message_loop_proxy.h"
#include "base/time.h"
#include "bench/bench_clock.h"

namespace {

using Task = std::function<void()>;

// Runs of each throughput contender, interleaved so that both see the same machine state; the
// figure is the median.
constexpr int kRepeats = 7;

using bench::NowSeconds;

// Something that runs posted tasks on a thread of its own.
class TaskSink {
 public:
  virtual ~TaskSink() = default;
  virtual void Post(Task task) = 0;
};

// The least a cross-thread queue needs: a critical section, a deque and an auto-reset event set
// by a post that finds the queue empty. Its thread swaps the whole queue out and runs the batch.
// With |check_messages| it is the bare UI loop: before each task it makes the message check a
// UI pump makes (GetQueueStatus, then PeekMessageW) and sleeps in MsgWaitForMultipleObjectsEx.
class BaselineQueue : public TaskSink {
 public:
  explicit BaselineQueue(bool check_messages)
      : check_messages_(check_messages), event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    thread_ = CreateThread(nullptr, 0, &BaselineQueue::Main, this, 0, nullptr);
  }
  ~BaselineQueue() override {
    Post([this] { quit_ = true; });
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    CloseHandle(event_);
  }
  void Post(Task task) override {
    bool was_empty;
    {
      nbase::AutoLock lock(lock_);
      was_empty = queue_.empty();
      queue_.push_back(std::move(task));
    }
    if (was_empty) SetEvent(event_);
  }

 private:
  static DWORD WINAPI Main(void* param) {
    static_cast<BaselineQueue*>(param)->RunTasks();
    return 0;
  }

  void RunTasks() {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // gives this thread a message queue
    std::deque<Task> batch;
    while (!quit_) {
      if (check_messages_) {
        MsgWaitForMultipleObjectsEx(1, &event_, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      } else {
        WaitForSingleObject(event_, INFINITE);
      }
      {
        nbase::AutoLock lock(lock_);
        batch.swap(queue_);
      }
      for (Task& task : batch) {
        if (check_messages_) CheckMessages();
        task();
      }
      batch.clear();
    }
  }

  static void CheckMessages() {
    GetQueueStatus(QS_SENDMESSAGE);
    MSG message;
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }

  const bool check_messages_;
  nbase::Lock lock_;
  std::deque<Task> queue_;
  HANDLE event_;
  HANDLE thread_;
  bool quit_ = false;  // touched only on the queue's thread
};

// A framework thread with a default or UI loop, fed through its proxy.
class LoopSink : public TaskSink {
 public:
  explicit LoopSink(nbase::MessageLoop::Type type) : thread_("bench") {
    thread_.StartWithLoop(type);
    proxy_ = thread_.message_loop()->message_loop_proxy();
  }
  void Post(Task task) override { proxy_->PostTask(std::move(task)); }

 private:
  nbase::FrameworkThread thread_;
  std::shared_ptr<nbase::MessageLoopProxy> proxy_;
};

struct ThroughputRun {
  TaskSink* sink;
  int tasks_per_poster;
  std::atomic<int> remaining{0};
  HANDLE go;
  HANDLE done;
};

DWORD WINAPI PostBatch(void* param) {
  auto* run = static_cast<ThroughputRun*>(param);
  WaitForSingleObject(run->go, INFINITE);
  for (int i = 0; i < run->tasks_per_poster; ++i) {
    run->sink->Post([run] {
      if (--run->remaining == 0) SetEvent(run->done);
    });
  }
  return 0;
}

// Tasks per second from the first post to the run of the last task.
double MeasureThroughput(TaskSink* sink, int posters, int tasks_per_poster) {
  ThroughputRun run;
  run.sink = sink;
  run.tasks_per_poster = tasks_per_poster;
  run.remaining = posters * tasks_per_poster;
  run.go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  run.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::vector<HANDLE> threads;
  for (int i = 0; i < posters; ++i) {
    threads.push_back(CreateThread(nullptr, 0, &PostBatch, &run, 0, nullptr));
  }
  Sleep(20);  // let the posters reach the start line
  double start = NowSeconds();
  SetEvent(run.go);
  WaitForSingleObject(run.done, INFINITE);
  double elapsed = NowSeconds() - start;
  WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, INFINITE);
  for (HANDLE thread : threads) CloseHandle(thread);
  CloseHandle(run.go);
  CloseHandle(run.done);
  return posters * tasks_per_poster / elapsed;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Percentile99(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, values.size() * 99 / 100)];
}

// Microseconds from a post to an idle sink until the task starts.
double WakeUpMicros(TaskSink* sink, HANDLE ran) {
  double ran_at = 0;
  double posted_at = NowSeconds();
  sink->Post([&ran_at, ran] {
    ran_at = NowSeconds();
    SetEvent(ran);
  });
  WaitForSingleObject(ran, INFINITE);
  return (ran_at - posted_at) * 1e6;
}

void PrintRow(const std::string& metric, double nbase, double baseline, const char* unit) {
  printf("%-50s %12.1f %12.1f %8.4f  %s\n", metric.c_str(), nbase, baseline, nbase / baseline,
         unit);
}

// The loop against |baseline|: throughput from 1 and 4 posters, then wake-up latency with the
// two contenders' samples alternating, 2 ms of idleness before each.
void MeasureLoop(nbase::MessageLoop::Type type, BaselineQueue* baseline, int count,
                 int samples) {
  LoopSink loop(type);
  std::string name = type == nbase::MessageLoop::kTypeUI ? "UI loop" : "default loop";
  for (int posters : {1, 4}) {
    MeasureThroughput(&loop, posters, count / 10 + 1);  // warm-up
    MeasureThroughput(baseline, posters, count / 10 + 1);
    std::vector<double> ours, theirs;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
      ours.push_back(MeasureThroughput(&loop, posters, count));
      theirs.push_back(MeasureThroughput(baseline, posters, count));
    }
    PrintRow(name + ", " + std::to_string(posters) + " x " + std::to_string(count) +
                 " tasks: throughput",
             Median(ours), Median(theirs), "tasks/s");
  }
  HANDLE ran = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::vector<double> ours, theirs;
  for (int i = 0; i < samples; ++i) {
    Sleep(2);
    ours.push_back(WakeUpMicros(&loop, ran));
    Sleep(2);
    theirs.push_back(WakeUpMicros(baseline, ran));
  }
  CloseHandle(ran);
  PrintRow(name + ": wake-up latency, median", Median(ours), Median(theirs), "us");
  PrintRow(name + ": wake-up latency, p99", Percentile99(ours), Percentile99(theirs), "us");
}

// Nanoseconds per call of |work|, the median of five timed rounds of |calls| calls.
double NanosPerCall(int calls, const std::function<void()>& work) {
  std::vector<double> rounds;
  for (int round = 0; round < 5; ++round) {
    double start = NowSeconds();
    for (int i = 0; i < calls; ++i) work();
    rounds.push_back((NowSeconds() - start) * 1e9 / calls);
  }
  return Median(rounds);
}

// What the calls on the loops' paths cost on this thread, uncontended.
void MeasureCallCosts() {
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  HWND window = CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                nullptr, nullptr);
  nbase::Lock lock;
  volatile LONG flag = 0;
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  printf("\n%-50s %12s\n", "call (one thread, uncontended)", "ns per call");
  auto row = [](const char* what, double ns) { printf("%-50s %12.1f\n", what, ns); };
  row("EnterCriticalSection + LeaveCriticalSection",
      NanosPerCall(200000, [&] { nbase::AutoLock hold(lock); }));
  row("InterlockedExchange", NanosPerCall(200000, [&] { InterlockedExchange(&flag, 1); }));
  row("timeGetTime", NanosPerCall(200000, [] { timeGetTime(); }));
  row("MonoTime::Now (timeGetTime under a lock)",
      NanosPerCall(200000, [] { nbase::MonoTime::Now(); }));
  row("SetEvent", NanosPerCall(2000, [&] { SetEvent(event); }));
  row("GetQueueStatus(QS_SENDMESSAGE)", NanosPerCall(2000, [] { GetQueueStatus(QS_SENDMESSAGE); }));
  row("PeekMessageW(PM_REMOVE), empty queue", NanosPerCall(2000, [&] {
        PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
      }));
  row("KillTimer of a timer that is not set",
      NanosPerCall(2000, [&] { KillTimer(window, 1); }));
  row("PostMessageW + PeekMessageW(PM_REMOVE)", NanosPerCall(2000, [&] {
        PostMessageW(window, WM_USER + 1, 0, 0);
        PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
      }));
  CloseHandle(event);
  DestroyWindow(window);
}

// Where a task's time goes inside a default loop, on one thread: posting through the proxy (the
// loop idle), then running the queued tasks; beside the same two halves of the baseline queue.
void MeasureTaskCosts() {
  const int tasks = 200000;
  int runs = 0;
  std::vector<double> post, run, base_post, base_run;
  nbase::MessageLoop loop;
  auto proxy = loop.message_loop_proxy();
  nbase::Lock lock;
  std::deque<Task> queue, batch;
  for (int round = 0; round < 5; ++round) {
    double t0 = NowSeconds();
    for (int i = 0; i < tasks; ++i) proxy->PostTask([&runs] { ++runs; });
    double t1 = NowSeconds();
    loop.RunUntilIdle();
    double t2 = NowSeconds();
    for (int i = 0; i < tasks; ++i) {
      nbase::AutoLock hold(lock);
      queue.push_back([&runs] { ++runs; });
    }
    double t3 = NowSeconds();
    {
      nbase::AutoLock hold(lock);
      batch.swap(queue);
    }
    for (Task& task : batch) task();
    batch.clear();
    double t4 = NowSeconds();
    post.push_back((t1 - t0) * 1e9 / tasks);
    run.push_back((t2 - t1) * 1e9 / tasks);
    base_post.push_back((t3 - t2) * 1e9 / tasks);
    base_run.push_back((t4 - t3) * 1e9 / tasks);
  }
  printf("\n%-50s %12s %12s %8s\n", "one task on one thread", "nbase", "baseline", "ratio");
  PrintRow("post (loop idle)", Median(post), Median(base_post), "ns");
  PrintRow("run", Median(run), Median(base_run), "ns");
  if (runs != 10 * tasks) printf("error: %d of %d tasks ran\n", runs, 10 * tasks);
}

}  // namespace

int main(int argc, char** argv) {
  int tasks_per_poster = argc > 1 ? atoi(argv[1]) : 200000;
  int samples = argc > 2 ? atoi(argv[2]) : 300;
  if (tasks_per_poster <= 0 || samples <= 0) {
    fprintf(stderr, "usage: task_bench [tasks_per_poster] [latency_samples]\n");
    return 2;
  }
  printf("nbase task loops against minimal queues doing the same work, same run\n");
  printf("throughput: median of %d interleaved runs; latency: %d interleaved samples\n",
         kRepeats, samples);
  printf("default loop against a lock+deque+event queue; UI loop against that queue making the\n"
         "UI pump's message check (GetQueueStatus + PeekMessageW) before each task\n\n");
  printf("%-50s %12s %12s %8s\n", "metric", "nbase", "baseline", "ratio");
  {
    BaselineQueue baseline(false);
    MeasureLoop(nbase::MessageLoop::kTypeDefault, &baseline, tasks_per_poster, samples);
  }
  {
    // A pass of a UI loop asks the system for a message before each task, so it gets a tenth
    // of the tasks to keep the run short.
    BaselineQueue bare_ui_loop(true);
    MeasureLoop(nbase::MessageLoop::kTypeUI, &bare_ui_loop, std::max(1, tasks_per_poster / 10),
                samples);
  }
  MeasureTaskCosts();
  MeasureCallCosts();
  return 0;
}

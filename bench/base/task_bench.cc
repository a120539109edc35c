// Cross-thread task throughput and wake-up latency of the nbase loops, next to a minimal
// baseline queue (a critical section, a deque and an event) doing the same work in the same run.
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
#include "bench/bench_clock.h"
#include "base/lock.h"
#include "base/message_loop.h"
#include "base/message_loop_proxy.h"

namespace {

using Task = std::function<void()>;

// Throughput figures are the best of this many runs: the machine is shared, and a run can only
// be slowed down by other work, never sped up.
constexpr int kRepeats = 5;

using bench::NowSeconds;

// Something that runs posted tasks on a thread of its own.
class TaskSink {
 public:
  virtual ~TaskSink() = default;
  virtual void Post(Task task) = 0;
};

// The baseline: the least a cross-thread queue needs.
class BaselineQueue : public TaskSink {
 public:
  BaselineQueue() : event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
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
    auto* self = static_cast<BaselineQueue*>(param);
    std::deque<Task> batch;
    while (!self->quit_) {
      WaitForSingleObject(self->event_, INFINITE);
      {
        nbase::AutoLock lock(self->lock_);
        batch.swap(self->queue_);
      }
      for (Task& task : batch) task();
      batch.clear();
    }
    return 0;
  }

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

struct Latency {
  double median_us;
  double p99_us;
};

// Post to an idle sink and time until the task runs; the sink is left idle between samples.
Latency MeasureWakeUpLatency(TaskSink* sink, int samples) {
  HANDLE ran = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::vector<double> micros;
  for (int i = 0; i < samples; ++i) {
    double ran_at = 0;
    double posted_at = NowSeconds();
    sink->Post([&ran_at, ran] {
      ran_at = NowSeconds();
      SetEvent(ran);
    });
    WaitForSingleObject(ran, INFINITE);
    micros.push_back((ran_at - posted_at) * 1e6);
    Sleep(2);
  }
  CloseHandle(ran);
  std::sort(micros.begin(), micros.end());
  return {micros[micros.size() / 2], micros[std::min(micros.size() - 1, micros.size() * 99 / 100)]};
}

double Best(const std::vector<double>& values) {
  return *std::max_element(values.begin(), values.end());
}

void PrintRow(const std::string& metric, double nbase, double baseline, const char* unit) {
  printf("%-50s %12.1f %12.1f %8.4f  %s\n", metric.c_str(), nbase, baseline, nbase / baseline,
         unit);
}

void MeasureLoop(nbase::MessageLoop::Type type, BaselineQueue* baseline, int tasks_per_poster,
                 int samples) {
  LoopSink loop(type);
  bool ui = type == nbase::MessageLoop::kTypeUI;
  std::string name = ui ? "UI loop" : "default loop";
  // A pass of the UI pump asks the system for a message before each task, so it gets a tenth of
  // the tasks to keep the run short. The baseline always does the same work as the loop.
  int count = ui ? std::max(1, tasks_per_poster / 10) : tasks_per_poster;
  for (int posters : {1, 4}) {
    MeasureThroughput(&loop, posters, count / 10 + 1);  // warm-up
    MeasureThroughput(baseline, posters, count / 10 + 1);
    std::vector<double> ours, theirs;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {  // alternating: same machine state
      ours.push_back(MeasureThroughput(&loop, posters, count));
      theirs.push_back(MeasureThroughput(baseline, posters, count));
    }
    PrintRow(name + ", " + std::to_string(posters) + " x " + std::to_string(count) +
                 " tasks: throughput",
             Best(ours), Best(theirs), "tasks/s");
  }
  Latency ours = MeasureWakeUpLatency(&loop, samples);
  Latency theirs = MeasureWakeUpLatency(baseline, samples);
  PrintRow(name + ": wake-up latency, median", ours.median_us, theirs.median_us, "us");
  PrintRow(name + ": wake-up latency, p99", ours.p99_us, theirs.p99_us, "us");
}

// What one pass of the UI pump costs in system calls alone: the queue-status query and the
// peek it makes before each task, on an empty queue.
double MeasurePumpPassMicros() {
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // gives this thread a message queue
  const int passes = 20000;
  double start = NowSeconds();
  for (int i = 0; i < passes; ++i) {
    GetQueueStatus(QS_SENDMESSAGE);
    PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
  }
  return (NowSeconds() - start) * 1e6 / passes;
}

}  // namespace

int main(int argc, char** argv) {
  int tasks_per_poster = argc > 1 ? atoi(argv[1]) : 200000;
  int samples = argc > 2 ? atoi(argv[2]) : 300;
  if (tasks_per_poster <= 0 || samples <= 0) {
    fprintf(stderr, "usage: task_bench [tasks_per_poster] [latency_samples]\n");
    return 2;
  }
  printf("nbase task loops against a minimal lock+deque+event queue, same run\n");
  printf("throughput: best of %d runs; latency: %d samples\n\n", kRepeats, samples);
  printf("%-50s %12s %12s %8s\n", "metric", "nbase", "baseline", "ratio");
  BaselineQueue baseline;
  MeasureLoop(nbase::MessageLoop::kTypeDefault, &baseline, tasks_per_poster, samples);
  MeasureLoop(nbase::MessageLoop::kTypeUI, &baseline, tasks_per_poster, samples);
  printf("\nGetQueueStatus + PeekMessageW on an empty queue: %.2f us per pass\n",
         MeasurePumpPassMicros());
  return 0;
}

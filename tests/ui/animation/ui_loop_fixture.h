#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "base/message_loop.h"
#include "base/time.h"
#include "gtest/gtest.h"

namespace ui_test {

// Ends the process with a failure if a test's message loop is still running after the limit,
// so a broken loop or a timer that never fires fails fast instead of hanging the run.
class LoopReaper {
 public:
  explicit LoopReaper(std::chrono::milliseconds limit) {
    watcher_ = std::thread([this, limit] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (done_cv_.wait_for(lock, limit, [this] { return done_; })) return;
      std::fprintf(stderr, "reaper: message loop still running after %lld ms\n",
                   static_cast<long long>(limit.count()));
      std::fflush(stderr);
      ::TerminateProcess(::GetCurrentProcess(), 3);
    });
  }
  ~LoopReaper() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    watcher_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread watcher_;
};

// A high-resolution clock in milliseconds.
inline double NowMs() {
  LARGE_INTEGER frequency, counter;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// A UI message loop on the test thread (window messages and tasks), as the program's UI
// thread runs.
class UiLoopTest : public testing::Test {
 protected:
  // Runs the loop until Quit(); a soft limit quits it and fails the test, the reaper catches a
  // loop that cannot even run the quit task.
  void RunLoop(int limit_ms = 10000) {
    LoopReaper reaper(std::chrono::milliseconds(limit_ms + 20000));
    auto timed_out = std::make_shared<bool>(false);
    auto running = std::make_shared<bool>(true);
    loop_.PostDelayedTask(
        [this, timed_out, running] {
          if (!*running) return;  // left over from an earlier run
          *timed_out = true;
          loop_.Quit();
        },
        nbase::TimeDelta::FromMilliseconds(limit_ms));
    loop_.Run();
    *running = false;
    EXPECT_FALSE(*timed_out) << "the loop was not quit within " << limit_ms << " ms";
  }
  void Quit() {
    loop_.PostTask([this] { loop_.Quit(); });
  }
  void PostDelayed(std::function<void()> task, int delay_ms) {
    loop_.PostDelayedTask(std::move(task), nbase::TimeDelta::FromMilliseconds(delay_ms));
  }
  static double NowMs() { return ui_test::NowMs(); }

  nbase::UIMessageLoop loop_;
};

}  // namespace ui_test

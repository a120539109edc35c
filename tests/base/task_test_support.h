#pragma once

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>

#include "gtest/gtest.h"

namespace nbase_test {

// Fails the test instead of letting a broken message loop hang the run: if the scope is not
// left within the time-out, the process reports the test and ends with a failure code.
class Reaper {
 public:
  explicit Reaper(DWORD timeout_ms = 20000)
      : timeout_ms_(timeout_ms), disarm_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    if (info) snprintf(name_, sizeof(name_), "%s.%s", info->test_suite_name(), info->name());
    thread_ = CreateThread(nullptr, 0, &Reaper::Watch, this, 0, nullptr);
  }
  ~Reaper() {
    SetEvent(disarm_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    CloseHandle(disarm_);
  }
  Reaper(const Reaper&) = delete;
  Reaper& operator=(const Reaper&) = delete;

 private:
  static DWORD WINAPI Watch(void* param) {
    auto* self = static_cast<Reaper*>(param);
    if (WaitForSingleObject(self->disarm_, self->timeout_ms_) == WAIT_OBJECT_0) return 0;
    fprintf(stderr, "REAPER: %s did not finish within %lu ms\n", self->name_,
            static_cast<unsigned long>(self->timeout_ms_));
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return 0;
  }

  DWORD timeout_ms_;
  HANDLE disarm_;
  HANDLE thread_ = nullptr;
  char name_[256] = "test";
};

// An object to capture in a closure: the shared counter tells how many copies are alive, so a
// test sees whether a closure was destroyed (or leaked).
class Tracked {
 public:
  explicit Tracked(std::atomic<int>* live, std::function<void()> on_destroy = nullptr)
      : live_(live), on_destroy_(std::move(on_destroy)) {
    ++*live_;
  }
  Tracked(const Tracked& other) : live_(other.live_), on_destroy_(other.on_destroy_) {
    ++*live_;
  }
  Tracked& operator=(const Tracked&) = delete;
  ~Tracked() {
    --*live_;
    if (on_destroy_) on_destroy_();
  }

 private:
  std::atomic<int>* live_;
  std::function<void()> on_destroy_;
};

// Runs |fn| when the last copy of the returned handle is destroyed: captured in a closure, it
// tells when the queued task itself (not a temporary copy) went away.
inline std::shared_ptr<void> WhenDestroyed(std::function<void()> fn) {
  return std::shared_ptr<void>(nullptr, [fn](void*) { fn(); });
}

// A manual-reset event for hand-shakes between a test and its threads.
class Event {
 public:
  Event() : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Event() { CloseHandle(handle_); }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  void Signal() { SetEvent(handle_); }
  bool Wait(DWORD timeout_ms = 20000) {
    return WaitForSingleObject(handle_, timeout_ms) == WAIT_OBJECT_0;
  }
  bool IsSignaled() { return WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0; }
  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace nbase_test

#pragma once

#include <windows.h>

#include <atomic>

namespace nbase {

// One thread-local pointer, allocated with TlsAlloc the first time any thread touches it and
// never freed. Constant-initialised, so it can be a namespace-scope static that is usable
// before (and after) dynamic initialisation runs.
class ThreadLocalSlot {
 public:
  constexpr ThreadLocalSlot() = default;
  ThreadLocalSlot(const ThreadLocalSlot&) = delete;
  ThreadLocalSlot& operator=(const ThreadLocalSlot&) = delete;

  void* Get();
  void Set(void* value);

 private:
  DWORD Index();

  enum State : long { kNone = 0, kCreating = 1, kReady = 2 };
  std::atomic<long> state_{kNone};
  DWORD index_ = TLS_OUT_OF_INDEXES;
};

}  // namespace nbase

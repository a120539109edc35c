#include "base/thread_local_slot.h"

namespace nbase {

void* ThreadLocalSlot::Get() { return TlsGetValue(Index()); }

void ThreadLocalSlot::Set(void* value) { TlsSetValue(Index(), value); }

// The first thread to move the state from "none" to "creating" allocates the index and
// publishes it; any thread that arrives meanwhile yields until the index is ready. The
// release store orders the write of index_ before the state other threads read.
DWORD ThreadLocalSlot::Index() {
  if (state_.load(std::memory_order_acquire) == kReady) return index_;
  long expected = kNone;
  if (state_.compare_exchange_strong(expected, kCreating, std::memory_order_acq_rel)) {
    index_ = TlsAlloc();
    state_.store(kReady, std::memory_order_release);
    return index_;
  }
  while (state_.load(std::memory_order_acquire) != kReady) Sleep(0);
  return index_;
}

}  // namespace nbase

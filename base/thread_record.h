#pragma once

#include <cstdint>

namespace nbase {

class FrameworkThread;

// What the registry knows about the framework thread running on one OS thread. Lives in a
// thread-local slot from the start of the thread body to its end.
struct ThreadRecord {
  FrameworkThread* owner = nullptr;  // not owned
  int32_t managed_count = 0;         // outstanding RegisterThread() calls
  int32_t managed_id = -1;           // -1 when not registered
};

// The calling thread's record, or null on a thread that is not a framework thread.
ThreadRecord* GetCurrentThreadRecord();
void SetCurrentThreadRecord(ThreadRecord* record);

}  // namespace nbase

/*
 * Keeps each thread's ThreadRecord pointer in one process-wide thread-local slot; a thread that
 * never set it reads null.
 */
#include "base/thread_record.h"

#include "base/thread_local_slot.h"

namespace nbase {
namespace {

ThreadLocalSlot g_record_slot;

}  // namespace

ThreadRecord* GetCurrentThreadRecord() {
  return static_cast<ThreadRecord*>(g_record_slot.Get());
}

void SetCurrentThreadRecord(ThreadRecord* record) { g_record_slot.Set(record); }

}  // namespace nbase

#include "base/thread.h"

#include <process.h>

namespace nbase {
namespace {

int WindowsPriority(int priority) {
  switch (priority) {
    case 1: return THREAD_PRIORITY_LOWEST;
    case 2: return THREAD_PRIORITY_BELOW_NORMAL;
    case 3: return THREAD_PRIORITY_HIGHEST;
    case 4: return THREAD_PRIORITY_TIME_CRITICAL;
    default: return THREAD_PRIORITY_BELOW_NORMAL;
  }
}

}  // namespace

Thread::~Thread() { Join(); }

// _beginthreadex rather than CreateThread, so the C runtime sets up its per-thread data. Its
// failure value is 0, and handles 0 and 1 are never valid, hence the test below 2.
bool Thread::Create() {
  unsigned id = 0;
  uintptr_t handle = _beginthreadex(nullptr, 0, &Thread::ThreadMain, this, 0, &id);
  if (handle < 2) {
    handle_ = nullptr;
    thread_id_.store(0);
    return false;
  }
  handle_ = reinterpret_cast<HANDLE>(handle);
  thread_id_.store(id);
  if (priority_ > 0) SetThreadPriority(handle_, WindowsPriority(priority_));
  return true;
}

void Thread::Join() {
  if (!handle_) return;
  if (WaitForSingleObject(handle_, INFINITE) != WAIT_OBJECT_0) TerminateThread(handle_, 0);
  CloseHandle(handle_);
  handle_ = nullptr;
  thread_id_.store(0);
}

unsigned __stdcall Thread::ThreadMain(void* param) {
  static_cast<Thread*>(param)->Run();
  _endthreadex(0);
  return 0;
}

}  // namespace nbase

#pragma once

#include <windows.h>

#include <atomic>

namespace nbase {

// An operating-system thread that runs the object's Run(). The owner must outlive the thread:
// the destructor joins it.
class Thread {
 public:
  Thread() = default;
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the thread. False when it could not be created.
  bool Create();
  // Waits for the thread to end (terminating it if the wait fails) and closes its handle. Does
  // nothing when no thread was created. Must not be called on the thread itself.
  void Join();

  // 0 leaves the priority as created; 1 lowest, 2 below normal, 3 highest, 4 time critical.
  // Applied by Create().
  void set_thread_priority(int priority) { priority_ = priority; }
  int thread_priority() const { return priority_; }

  DWORD thread_id() const { return thread_id_.load(); }
  HANDLE thread_handle() const { return handle_; }

 protected:
  virtual void Run() {}
  void set_thread_id(DWORD id) { thread_id_.store(id); }

 private:
  static unsigned __stdcall ThreadMain(void* param);

  std::atomic<DWORD> thread_id_{0};
  HANDLE handle_ = nullptr;  // owned
  int priority_ = 0;
};

}  // namespace nbase

#pragma once

#include <memory>

#include "base/callback.h"
#include "base/time.h"

namespace nbase {

class FrameworkThread;
class MessageLoopProxy;

// Maps small integer identifiers to running framework threads, so that any code can post to
// "the download thread" without holding a pointer to it. A thread registers itself from its
// Init() and unregisters from its Cleanup(); it is reachable in between.
class ThreadRegistry {
 public:
  ThreadRegistry() = delete;

  // Registers the calling framework thread under |identifier|. Registering the same identifier
  // again from the same thread succeeds and needs one more UnregisterThread(). Fails for a
  // negative identifier, from a thread that is not a framework thread, for an identifier held
  // by another thread and while the calling thread holds a different identifier.
  static bool RegisterThread(int identifier);
  // Undoes one RegisterThread() of the calling thread.
  static void UnregisterThread();

  // The proxy of the thread registered under |identifier|, or null.
  static std::shared_ptr<MessageLoopProxy> FindLoopProxy(int identifier);

  // Posts |task| to the thread registered under |identifier|; false (and the task is destroyed
  // unrun) when there is no such thread or its loop no longer takes tasks.
  static bool PostTask(int identifier, Closure task);

  // Runs |task| on the thread registered under |identifier| |times| times, the first run
  // |delay| after the post and each later run |delay| after the previous one finished.
  // |times| -1 repeats until the task's owner is destroyed. Every run is skipped silently once
  // the owner is gone. Returns false, posting nothing, for an unknown identifier and for a
  // |times| that is neither positive nor -1.
  static bool PostRepeatedTask(int identifier, const WeakCallback<Closure>& task,
                               TimeDelta delay, int times);

 private:
  friend class FrameworkThread;
  // Removes every registration of |thread|; called when its body ends.
  static void ForgetThread(FrameworkThread* thread);
};

}  // namespace nbase

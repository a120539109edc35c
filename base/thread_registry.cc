#include "base/thread_registry.h"

#include <map>
#include <memory>
#include <utility>

#include "base/framework_thread.h"
#include "base/lock.h"
#include "base/message_loop.h"
#include "base/message_loop_proxy.h"
#include "base/thread_record.h"

namespace nbase {
namespace {

struct Registry {
  Lock lock;
  std::map<int, FrameworkThread*> threads;  // guarded by lock; not owned
};

Registry& GetRegistry() {
  static Registry* registry = new Registry;  // lives until the process ends
  return *registry;
}

// One run of a repeated task; reposts itself while runs remain and the owner lives.
void RunRepeatStep(int identifier, WeakCallback<Closure> task, TimeDelta delay, int times) {
  if (task.Expired()) return;
  task();
  if (task.Expired()) return;  // the task destroyed its own owner
  if (times != -1 && --times == 0) return;
  std::shared_ptr<MessageLoopProxy> proxy = ThreadRegistry::FindLoopProxy(identifier);
  if (!proxy) return;
  proxy->PostDelayedTask(
      [identifier, task = std::move(task), delay, times] {
        RunRepeatStep(identifier, task, delay, times);
      },
      delay);
}

}  // namespace

bool ThreadRegistry::RegisterThread(int identifier) {
  if (identifier < 0) return false;
  ThreadRecord* record = GetCurrentThreadRecord();
  if (!record) return false;
  // One thread, one identifier: a second one would be left behind by the unregistration.
  if (record->managed_count > 0 && record->managed_id != identifier) return false;

  Registry& registry = GetRegistry();
  AutoLock lock(registry.lock);
  auto inserted = registry.threads.emplace(identifier, record->owner);
  if (!inserted.second && inserted.first->second != record->owner) return false;
  ++record->managed_count;
  record->managed_id = identifier;
  return true;
}

void ThreadRegistry::UnregisterThread() {
  ThreadRecord* record = GetCurrentThreadRecord();
  if (!record || record->managed_count <= 0) return;
  if (--record->managed_count > 0) return;

  Registry& registry = GetRegistry();
  AutoLock lock(registry.lock);
  auto it = registry.threads.find(record->managed_id);
  if (it != registry.threads.end() && it->second == record->owner) registry.threads.erase(it);
  record->managed_id = -1;
}

// The lookup holds the lock that registration and removal take: the map is never read while
// another thread changes it, and a thread cannot finish unregistering (and go on to destroy its
// loop) while its proxy is being fetched.
std::shared_ptr<MessageLoopProxy> ThreadRegistry::FindLoopProxy(int identifier) {
  Registry& registry = GetRegistry();
  AutoLock lock(registry.lock);
  auto it = registry.threads.find(identifier);
  if (it == registry.threads.end()) return nullptr;
  MessageLoop* loop = it->second->message_loop();
  return loop ? loop->message_loop_proxy() : nullptr;
}

bool ThreadRegistry::PostTask(int identifier, Closure task) {
  std::shared_ptr<MessageLoopProxy> proxy = FindLoopProxy(identifier);
  return proxy && proxy->PostTask(std::move(task));
}

bool ThreadRegistry::PostRepeatedTask(int identifier, const WeakCallback<Closure>& task,
                                      TimeDelta delay, int times) {
  // 0 and other negative counts would never reach the end of the count: refuse them rather
  // than repeat for ever.
  if (times <= 0 && times != -1) return false;
  std::shared_ptr<MessageLoopProxy> proxy = FindLoopProxy(identifier);
  if (!proxy) return false;
  return proxy->PostDelayedTask(
      [identifier, task, delay, times] { RunRepeatStep(identifier, task, delay, times); },
      delay);
}

void ThreadRegistry::ForgetThread(FrameworkThread* thread) {
  ThreadRecord* record = GetCurrentThreadRecord();
  if (record && record->owner == thread) {
    record->managed_count = 0;
    record->managed_id = -1;
  }
  Registry& registry = GetRegistry();
  AutoLock lock(registry.lock);
  for (auto it = registry.threads.begin(); it != registry.threads.end();) {
    it = it->second == thread ? registry.threads.erase(it) : std::next(it);
  }
}

}  // namespace nbase

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nbase {

// A list of observers that may be changed while it is being notified: an observer removed
// during a notification is skipped from then on, one added is notified in the same pass.
// Not thread-safe; each list belongs to one thread.
template <typename T>
class ObserverList {
 public:
  ObserverList() = default;
  virtual ~ObserverList() = default;
  ObserverList(const ObserverList&) = delete;
  ObserverList& operator=(const ObserverList&) = delete;

  // Adding null or an observer that is already listed does nothing.
  void AddObserver(T* observer) {
    if (!observer || HasObserver(observer)) return;
    observers_.push_back(observer);
  }

  void RemoveObserver(T* observer) {
    auto it = std::find(observers_.begin(), observers_.end(), observer);
    if (it == observers_.end()) return;
    if (notify_depth_ > 0) {
      *it = nullptr;  // the walk in progress indexes the vector; compacted when it ends
    } else {
      observers_.erase(it);
    }
  }

  bool HasObserver(const T* observer) const {
    return observer && std::find(observers_.begin(), observers_.end(), observer) !=
                           observers_.end();
  }

  size_t size() const {
    return static_cast<size_t>(
        std::count_if(observers_.begin(), observers_.end(), [](T* o) { return o != nullptr; }));
  }

  // Calls fn(observer) for each observer. The size is reread on every step so that the walk
  // survives additions and removals made by the observers themselves.
  template <typename Fn>
  void ForEach(Fn&& fn) {
    // Loops notify their task observers around every task, and the lists are nearly always
    // empty: an empty list has nothing to walk and nothing to compact.
    if (observers_.empty()) return;
    ++notify_depth_;
    for (size_t i = 0; i < observers_.size(); ++i) {
      if (T* observer = observers_[i]) fn(observer);
    }
    if (--notify_depth_ == 0) Compact();
  }

  // Calls (observer->*method)(args...) for each observer.
  template <typename Method, typename... Args>
  void Notify(Method method, const Args&... args) {
    ForEach([&](T* observer) { (observer->*method)(args...); });
  }

 protected:
  // Drops the entries removed during a notification.
  virtual void Compact() {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), nullptr),
                     observers_.end());
  }

 private:
  std::vector<T*> observers_;
  int32_t notify_depth_ = 0;
};

}  // namespace nbase

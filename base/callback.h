#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace nbase {

// A unit of work: every task posted to a message loop is a Closure.
using Closure = std::function<void()>;

// The marker whose lifetime stands for the lifetime of an object that hands out weak
// callbacks. The object holds the only strong reference; callbacks hold weak ones.
class WeakFlag {};

// A callable bound weakly to an object that derives from SupportWeakCallback (or holds a
// WeakCallbackFlag).
//
// Policy: a weak callback falls silent once its owner is gone. Calling it after the owner's
// destructor has run does nothing; a callable with a result returns the result type's default
// value instead (false for bool, 0 for numbers, empty for strings). A callback bound to an empty
// callable (an unset std::function) behaves the same way. This is how results posted
// between threads are dropped when the window or control that asked for them has been
// destroyed: the sender need not know whether the receiver still exists.
//
// The check and the call are not atomic. Invoke a weak callback on the thread that destroys its
// owner (the owner's own thread); the check then cannot race the destruction. Copying, moving
// and destroying a WeakCallback are safe on any thread.
template <typename F>
class WeakCallback {
 public:
  WeakCallback() = default;
  WeakCallback(std::weak_ptr<WeakFlag> flag, F callable)
      : flag_(std::move(flag)), callable_(std::move(callable)) {}

  // Converts between callables, e.g. from a bound lambda to WeakCallback<Closure>.
  template <typename G, typename = std::enable_if_t<!std::is_same_v<F, G> &&
                                                    std::is_constructible_v<F, const G&>>>
  WeakCallback(const WeakCallback<G>& other)  // NOLINT(runtime/explicit)
      : flag_(other.flag_), callable_(other.callable_) {}

  template <typename... Args>
  auto operator()(Args&&... args) const -> std::invoke_result_t<F&, Args&&...> {
    using Result = std::invoke_result_t<F&, Args&&...>;
    if (flag_.expired() || IsEmptyCallable()) {
      if constexpr (std::is_void_v<Result>) {
        return;
      } else {
        return Result{};
      }
    }
    return std::invoke(callable_, std::forward<Args>(args)...);
  }

  // True once the owner is gone (and for a default-constructed callback).
  bool Expired() const { return flag_.expired(); }

 private:
  template <typename G>
  friend class WeakCallback;

  // An unset std::function (or a null function pointer) is treated like an expired owner:
  // calling it would throw on whatever thread the callback was posted to.
  bool IsEmptyCallable() const {
    if constexpr (std::is_constructible_v<bool, const F&>) {
      return !static_cast<bool>(callable_);
    } else {
      return false;
    }
  }

  std::weak_ptr<WeakFlag> flag_;
  mutable F callable_;
};

// Base of every object that receives posted results. Its flag lives exactly as long as the
// object, so every callback made by BindWeak turns into a no-op when the object is destroyed.
class SupportWeakCallback {
 public:
  SupportWeakCallback();
  // A copy is a different owner: it gets a flag of its own and shares no callbacks.
  SupportWeakCallback(const SupportWeakCallback& other);
  SupportWeakCallback& operator=(const SupportWeakCallback& other);
  virtual ~SupportWeakCallback();

  std::weak_ptr<WeakFlag> WeakFlagRef() const;

  template <typename F>
  WeakCallback<std::decay_t<F>> BindWeak(F&& callable) const {
    return WeakCallback<std::decay_t<F>>(WeakFlagRef(), std::forward<F>(callable));
  }

 private:
  std::shared_ptr<WeakFlag> flag_;
};

// A SupportWeakCallback to hold as a member: callbacks bound to it live exactly as long as the
// member, e.g. a window's timer callbacks that must stop with the window.
class WeakCallbackFlag : public SupportWeakCallback {};

}  // namespace nbase

/*
 * Tests weak callbacks, which run only while the object or flag that bound them still exists, and
 * tests ObserverList, whose Notify sees changes made by observers during the same pass. Callbacks
 * come from BindWeak on a SupportWeakCallback subclass or on a WeakCallbackFlag. Once the owner is
 * destroyed, Expired() turns true and calls return the value-initialized result without running
 * the bound callable.
 */
#include "base/callback.h"

#include <functional>
#include <memory>
#include <string>

#include "base/observer_list.h"
#include "gtest/gtest.h"

namespace nbase {
namespace {

// Inherits BindWeak; the public counter lets the tests see whether a bound callable actually ran.
class Receiver : public SupportWeakCallback {
 public:
  int calls = 0;
};

TEST(WeakCallbackTest, RunsWhileTheOwnerLivesAndFallsSilentAfterwards) {
  auto receiver = std::make_unique<Receiver>();
  // Taken before the reset, so after the reset this pointer dangles and only the weak check keeps
  // the lambda from writing through it.
  int* calls = &receiver->calls;
  int outside = 0;
  auto callback = receiver->BindWeak([&outside, calls](int n) {
    *calls += n;
    outside += n;
  });
  callback(2);
  EXPECT_EQ(2, receiver->calls);
  EXPECT_FALSE(callback.Expired());

  receiver.reset();
  EXPECT_TRUE(callback.Expired());
  // outside stays 2, which shows the lambda body did not run.
  callback(5);  // would write into freed memory if it ran
  EXPECT_EQ(2, outside);
}

TEST(WeakCallbackTest, ExpiredCallbacksReturnTheDefaultOfTheirResult) {
  auto receiver = std::make_unique<Receiver>();
  auto yes = receiver->BindWeak([] { return true; });
  auto number = receiver->BindWeak([](int a) { return a * 2; });
  auto text = receiver->BindWeak([] { return std::string("text"); });
  EXPECT_TRUE(yes());
  EXPECT_EQ(8, number(4));
  EXPECT_EQ("text", text());
  receiver.reset();
  // Each expired call returns a default result: false for bool, 0 for int and an empty string.
  EXPECT_FALSE(yes());
  EXPECT_EQ(0, number(4));
  EXPECT_EQ("", text());
}

// A weak callback made from an unset function is posted as a closure that is not empty itself,
// so nothing else stops it; calling it must not throw on the thread it was posted to.
TEST(WeakCallbackTest, EmptyCallableDoesNothingLikeAnExpiredOne) {
  Receiver receiver;
  WeakCallback<Closure> empty_closure = receiver.BindWeak(Closure());
  WeakCallback<std::function<int(int)>> empty_function =
      receiver.BindWeak(std::function<int(int)>());
  // Three kinds of empty target: an unset Closure, an unset std::function and a null function
  // pointer.
  WeakCallback<int (*)(int)> null_pointer = receiver.BindWeak(static_cast<int (*)(int)>(nullptr));
  empty_closure();
  EXPECT_EQ(0, empty_function(3));
  EXPECT_EQ(0, null_pointer(3));
  // Converting to a plain Closure gives a non-empty one, so only the weak wrapper stands between
  // this call and the empty target.
  Closure posted = empty_closure;
  ASSERT_TRUE(posted);
  posted();
  // The same receiver still binds working callbacks: 3 + 4 gives 7.
  EXPECT_EQ(7, receiver.BindWeak([](int a) { return a + 4; })(3));
}

TEST(WeakCallbackTest, ConvertsToAClosureThatKeepsTheWeakBinding) {
  auto receiver = std::make_unique<Receiver>();
  Receiver* raw = receiver.get();
  WeakCallback<Closure> weak_closure = receiver->BindWeak([raw] { ++raw->calls; });
  // The plain Closure keeps the weak check, so calling it after the reset below does not touch the
  // freed receiver.
  Closure plain = weak_closure;
  plain();
  EXPECT_EQ(1, receiver->calls);
  receiver.reset();
  plain();
  EXPECT_TRUE(weak_closure.Expired());
  // A default-constructed WeakCallback has no owner and counts as expired.
  EXPECT_TRUE(WeakCallback<Closure>().Expired());
}

TEST(WeakCallbackTest, CopiedOwnerDoesNotKeepTheOriginalsCallbacksAlive) {
  auto original = std::make_unique<Receiver>();
  // The copy gets its own lifetime: it does not keep the original's callbacks alive, and it can
  // still bind live ones of its own.
  Receiver copy(*original);
  auto callback = original->BindWeak([] { return 1; });
  original.reset();
  EXPECT_EQ(0, callback());
  EXPECT_FALSE(copy.BindWeak([] {}).Expired());
}

TEST(WeakCallbackTest, FlagMemberBoundsTheCallbacksToItsOwnLifetime) {
  int calls = 0;
  WeakCallback<Closure> callback;
  {
    // The flag ends with this block, so the second call below does nothing and calls stays 1.
    WeakCallbackFlag flag;
    callback = flag.BindWeak([&calls] { ++calls; });
    callback();
  }
  callback();
  EXPECT_EQ(1, calls);
}

// An observer that logs its name when notified and can then remove or add another observer on the
// same list mid-pass.
struct Listener {
  std::string name;
  std::string* log;
  ObserverList<Listener>* list = nullptr;
  Listener* to_remove = nullptr;
  Listener* to_add = nullptr;
  void Notified() {
    *log += name;
    if (to_remove) list->RemoveObserver(to_remove);
    if (to_add) list->AddObserver(to_add);
  }
};

TEST(ObserverListTest, ChangesDuringANotificationTakeEffectInTheSamePass) {
  std::string log;
  ObserverList<Listener> list;
  Listener a{"a", &log}, b{"b", &log}, c{"c", &log}, d{"d", &log};
  a.list = &list;
  a.to_remove = &b;  // b comes after a: skipped in this very pass
  a.to_add = &d;     // appended: notified in this pass
  list.AddObserver(&a);
  list.AddObserver(&b);
  list.AddObserver(&c);
  list.AddObserver(&c);  // duplicates are ignored
  list.Notify(&Listener::Notified);
  // Trace: a runs, removes b and appends d; b is skipped, c runs once because the duplicate add
  // was ignored, and d runs, which gives acd and leaves a, c and d.
  EXPECT_EQ("acd", log);
  EXPECT_EQ(3u, list.size());
  EXPECT_FALSE(list.HasObserver(&b));

  a.to_remove = &a;  // removing itself
  a.to_add = nullptr;
  log.clear();
  list.Notify(&Listener::Notified);
  // a still logs before removing itself, so this pass is unchanged; only the next pass shows it
  // gone.
  EXPECT_EQ("acd", log);
  log.clear();
  list.Notify(&Listener::Notified);
  EXPECT_EQ("cd", log);
  EXPECT_EQ(2u, list.size());
}

}  // namespace
}  // namespace nbase

#pragma once

#include <cstdint>

namespace nbase {

// A signed interval in microseconds.
class TimeDelta {
 public:
  constexpr TimeDelta() = default;

  static constexpr TimeDelta FromMicroseconds(int64_t us) { return TimeDelta(us); }
  static constexpr TimeDelta FromMilliseconds(int64_t ms) { return TimeDelta(ms * 1000); }
  static constexpr TimeDelta FromSeconds(int64_t s) { return TimeDelta(s * 1000000); }

  constexpr int64_t ToMicroseconds() const { return us_; }
  // Truncates towards zero.
  constexpr int64_t ToMilliseconds() const { return us_ / 1000; }
  // Whole milliseconds, rounded up, so that a wait of this length never ends early.
  constexpr int64_t ToMillisecondsRoundedUp() const {
    return us_ > 0 ? (us_ + 999) / 1000 : us_ / 1000;
  }
  constexpr bool is_zero() const { return us_ == 0; }

  constexpr TimeDelta operator+(TimeDelta other) const { return TimeDelta(us_ + other.us_); }
  constexpr TimeDelta operator-(TimeDelta other) const { return TimeDelta(us_ - other.us_); }
  constexpr TimeDelta operator-() const { return TimeDelta(-us_); }
  constexpr bool operator==(TimeDelta other) const { return us_ == other.us_; }
  constexpr bool operator!=(TimeDelta other) const { return us_ != other.us_; }
  constexpr bool operator<(TimeDelta other) const { return us_ < other.us_; }
  constexpr bool operator<=(TimeDelta other) const { return us_ <= other.us_; }
  constexpr bool operator>(TimeDelta other) const { return us_ > other.us_; }
  constexpr bool operator>=(TimeDelta other) const { return us_ >= other.us_; }

 private:
  constexpr explicit TimeDelta(int64_t us) : us_(us) {}
  int64_t us_ = 0;
};

// A point on a monotonic clock, in microseconds since an arbitrary origin. The default value
// (0) is the null time, meaning "no time".
class MonoTime {
 public:
  // A millisecond counter that wraps at 2^32, like timeGetTime().
  using ClockSource = uint32_t (*)();

  constexpr MonoTime() = default;

  // Never goes backwards, also when the millisecond counter wraps.
  static MonoTime Now();
  static constexpr MonoTime FromMicroseconds(int64_t us) { return MonoTime(us); }

  // Makes Now() read |source| instead of timeGetTime() and forgets the rollover state;
  // null restores timeGetTime(). Lets a test drive the counter across its wrap.
  static void SetClockSourceForTesting(ClockSource source);

  constexpr bool is_null() const { return us_ == 0; }
  constexpr int64_t ToMicroseconds() const { return us_; }

  constexpr MonoTime operator+(TimeDelta delta) const {
    return MonoTime(us_ + delta.ToMicroseconds());
  }
  constexpr MonoTime operator-(TimeDelta delta) const {
    return MonoTime(us_ - delta.ToMicroseconds());
  }
  constexpr TimeDelta operator-(MonoTime other) const {
    return TimeDelta::FromMicroseconds(us_ - other.us_);
  }
  constexpr bool operator==(MonoTime other) const { return us_ == other.us_; }
  constexpr bool operator!=(MonoTime other) const { return us_ != other.us_; }
  constexpr bool operator<(MonoTime other) const { return us_ < other.us_; }
  constexpr bool operator<=(MonoTime other) const { return us_ <= other.us_; }
  constexpr bool operator>(MonoTime other) const { return us_ > other.us_; }
  constexpr bool operator>=(MonoTime other) const { return us_ >= other.us_; }

 private:
  constexpr explicit MonoTime(int64_t us) : us_(us) {}
  int64_t us_ = 0;
};

}  // namespace nbase

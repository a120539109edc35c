#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "base/callback.h"

namespace ui {

// Moves an integer value from a start to an end over time, reporting each new value. A run
// goes from start to end, or from end to start when reversed; a run started while the player
// holds a position between the two continues from there. The position is the last value
// reported or one set with SetCurrentValue; a different start or end forgets it. Ticks come
// from TimerManager.
class AnimationPlayerBase : public nbase::SupportWeakCallback {
 public:
  using PlayCallback = std::function<void(int value)>;
  using CompleteCallback = std::function<void()>;

  static constexpr int kDefaultMaxTotalMillSeconds = 1000000;

  AnimationPlayerBase();
  ~AnimationPlayerBase() override;

  // A value different from the current one forgets the position.
  void SetStartValue(int value);
  int GetStartValue() const { return start_value_; }
  void SetEndValue(int value);
  int GetEndValue() const { return end_value_; }
  // The position the next run starts from (when it lies between start and end).
  void SetCurrentValue(int value);
  int GetCurrentValue() const { return current_value_; }
  // -1 derives the time from the motion's factor.
  void SetTotalMillSeconds(int ms) { total_ms_ = ms; }
  int GetTotalMillSeconds() const { return total_ms_; }
  void SetMaxTotalMillSeconds(int ms) { max_total_ms_ = ms; }
  int GetMaxTotalMillSeconds() const { return max_total_ms_; }
  void SetReverse(bool reverse) { reverse_ = reverse; }
  bool IsReverse() const { return reverse_; }
  void SetCallback(const PlayCallback& callback) { play_callback_ = callback; }
  void SetCompleteCallback(const CompleteCallback& callback) { complete_callback_ = callback; }

  // Starts a run in the current direction. A run with nothing to move completes at once.
  void Start();
  // Stops where it is; the position is kept for the next run.
  void Stop();
  // Stops and forgets the position.
  void Reset();
  bool IsPlaying() const { return playing_; }

  // Prepares a run from start to end (or back when reversed) without starting it, so its
  // motion can be read with GetValueAt.
  void Init();
  // The value of the prepared run elapsed_ms after it began.
  int GetValueAt(double elapsed_ms) const;
  double GetRunTotalMillSeconds() const { return run_total_ms_; }
  int GetTimerInterval() const { return timer_interval_ms_; }

 protected:
  // Sets the motion over distance (> 0); total_ms is -1 when the motion derives it. Returns
  // the run's total time in ms.
  virtual double InitMotion(int distance, double total_ms) = 0;
  // Distance covered elapsed_ms after the run began (elapsed_ms below the total time).
  virtual double GetDistanceAt(double elapsed_ms) const = 0;

 private:
  void PrepareRun(int from, int to);
  void Tick();
  void Complete();

  int start_value_ = 0;
  int end_value_ = 0;
  int current_value_ = 0;
  bool has_position_ = false;  // current_value_ is a position reached or set, not the default
  int total_ms_ = -1;
  int max_total_ms_ = kDefaultMaxTotalMillSeconds;
  bool reverse_ = false;
  bool playing_ = false;
  PlayCallback play_callback_;
  CompleteCallback complete_callback_;

  // The run being played.
  int run_from_ = 0;
  int run_to_ = 0;
  double run_total_ms_ = 0;
  int timer_interval_ms_ = 0;
  double elapsed_ms_ = 0;
  double last_tick_ms_ = 0;
  // Timer callbacks are bound to this flag; dropping it cancels the timer.
  std::unique_ptr<nbase::WeakCallbackFlag> timer_flag_;
};

// An accelerate-cruise-decelerate motion. Set either a total time with speed-up and
// speed-down ratios (the fractions of the time spent accelerating and decelerating), or a
// speed-up factor (half the acceleration, value units per ms squared) from which the time is
// derived; with no ratios and no factor the value moves at constant speed.
class AnimationPlayer : public AnimationPlayerBase {
 public:
  void SetSpeedUpRatio(double ratio) { speed_up_ratio_ = ratio; }
  double GetSpeedUpRatio() const { return speed_up_ratio_; }
  void SetSpeedDownRatio(double ratio) { speed_down_ratio_ = ratio; }
  double GetSpeedDownRatio() const { return speed_down_ratio_; }
  void SetSpeedUpfactor(double factor) { speed_up_factor_ = factor; }
  double GetSpeedUpfactor() const { return speed_up_factor_; }
  // Value units per ms, for a constant-speed motion without a total time.
  void SetLinearSpeed(double speed) { linear_speed_ = speed; }

 protected:
  double InitMotion(int distance, double total_ms) override;
  double GetDistanceAt(double elapsed_ms) const override;

 private:
  double InitConstantSpeed(int distance, double total_ms);

  double speed_up_ratio_ = 0;    // a
  double speed_down_ratio_ = 0;  // f
  double speed_up_factor_ = 0;   // k, as set
  double linear_speed_ = 0;

  // Motion of the prepared run.
  double k_ = 0;   // half the acceleration
  double m_ = 0;   // half the (negative) deceleration
  double v_ = 0;   // cruise speed
  double t1_ = 0;  // accelerating
  double t2_ = 0;  // cruising
  double t3_ = 0;  // decelerating
};

}  // namespace ui

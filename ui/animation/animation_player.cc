#include "ui/animation/animation_player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ui/animation/timer_manager.h"

namespace ui {

AnimationPlayerBase::AnimationPlayerBase() = default;

AnimationPlayerBase::~AnimationPlayerBase() { Stop(); }

// A position reached on the way between other values belongs to that range: resuming it in a
// new one would jump (a smooth scroll started after the user dragged the bar elsewhere).
void AnimationPlayerBase::SetStartValue(int value) {
  if (value != start_value_) has_position_ = false;
  start_value_ = value;
}

void AnimationPlayerBase::SetEndValue(int value) {
  if (value != end_value_) has_position_ = false;
  end_value_ = value;
}

void AnimationPlayerBase::SetCurrentValue(int value) {
  current_value_ = value;
  has_position_ = true;
}

void AnimationPlayerBase::PrepareRun(int from, int to) {
  run_from_ = from;
  run_to_ = to;
  int full = std::abs(end_value_ - start_value_);
  int distance = std::abs(to - from);
  run_total_ms_ = 0;
  timer_interval_ms_ = 0;
  if (distance == 0) return;
  // A run over part of the way takes the same part of a fixed total time.
  double total = -1;
  if (total_ms_ > 0 && full > 0) total = static_cast<double>(total_ms_) * distance / full;
  run_total_ms_ = InitMotion(distance, total);
  timer_interval_ms_ = std::max(1, static_cast<int>(run_total_ms_ / distance));
}

void AnimationPlayerBase::Init() {
  PrepareRun(reverse_ ? end_value_ : start_value_, reverse_ ? start_value_ : end_value_);
}

int AnimationPlayerBase::GetValueAt(double elapsed_ms) const {
  if (elapsed_ms >= run_total_ms_) return run_to_;
  int distance = std::abs(run_to_ - run_from_);
  // Truncating the distance (not the value) keeps the end value for the end of the run in
  // both directions; the clamp guards against rounding reaching it a hair early.
  int covered = std::min(static_cast<int>(GetDistanceAt(elapsed_ms)), distance - 1);
  covered = std::max(covered, 0);
  return run_from_ < run_to_ ? run_from_ + covered : run_from_ - covered;
}

void AnimationPlayerBase::Start() {
  Stop();
  int origin = reverse_ ? end_value_ : start_value_;
  int target = reverse_ ? start_value_ : end_value_;
  int from = origin;
  bool between = current_value_ >= std::min(origin, target) &&
                 current_value_ <= std::max(origin, target);
  if (has_position_ && between) from = current_value_;
  PrepareRun(from, target);
  if (run_total_ms_ <= 0) {
    Complete();
    return;
  }
  playing_ = true;
  elapsed_ms_ = 0;
  last_tick_ms_ = HighResolutionNowMs();
  timer_flag_ = std::make_unique<nbase::WeakCallbackFlag>();
  nbase::Closure tick = [this] { Tick(); };
  // Without a timer the run would never end and could leave a control half faded; jump to
  // the end instead.
  if (!TimerManager::GetInstance()->AddCancelableTimer(timer_flag_->BindWeak(tick),
                                                       static_cast<UINT>(timer_interval_ms_), -1)) {
    Complete();
  }
}

void AnimationPlayerBase::Stop() {
  playing_ = false;
  if (!timer_flag_) return;
  timer_flag_.reset();
  TimerManager::GetInstance()->DropCanceledTimers();
}

void AnimationPlayerBase::Reset() {
  Stop();
  current_value_ = 0;
  has_position_ = false;
}

void AnimationPlayerBase::Tick() {
  double now = HighResolutionNowMs();
  elapsed_ms_ += now - last_tick_ms_;
  last_tick_ms_ = now;
  if (elapsed_ms_ >= run_total_ms_) {
    Complete();
    return;
  }
  int value = GetValueAt(elapsed_ms_);
  if (value == current_value_ && has_position_) return;
  SetCurrentValue(value);
  if (play_callback_) play_callback_(value);
}

void AnimationPlayerBase::Complete() {
  Stop();
  SetCurrentValue(run_to_);
  // Either callback may destroy this player (a control removed when its fade ends).
  std::weak_ptr<nbase::WeakFlag> alive = WeakFlagRef();
  if (play_callback_) play_callback_(run_to_);
  if (alive.expired()) return;
  if (complete_callback_) complete_callback_();
}

double AnimationPlayer::InitConstantSpeed(int distance, double total_ms) {
  double total = total_ms;
  double speed = 0;
  if (total > 0) {
    speed = distance / total;
  } else if (linear_speed_ > 0) {
    speed = linear_speed_;
    total = distance / speed;
  } else {
    total = 0;  // neither a time nor a speed: jump to the end
  }
  k_ = 0;
  m_ = 0;
  v_ = speed;
  t1_ = 0;
  t3_ = 0;
  t2_ = total;
  return total;
}

double AnimationPlayer::InitMotion(int distance, double total_ms) {
  const double a = speed_up_ratio_;
  const double f = speed_down_ratio_;
  const double d = distance;
  double total = total_ms;
  if (total > 0 && a != 0) {
    // Distance covered over the whole run, divided by k T^2.
    k_ = d / ((2 * (1 - a - f) * a + a * a + f * a) * total * total);
    m_ = f != 0 ? -k_ * a / f : 0;
  } else if (total <= 0 && speed_up_factor_ > 0 && a != 0) {
    k_ = speed_up_factor_;
    m_ = f != 0 ? -k_ * a / f : 0;
    double denominator = k_ * a * a + 2 * (1 - a - f) * k_ * a - m_ * f * f;
    total = std::trunc(std::sqrt(d / denominator));
    total = std::min(total, static_cast<double>(GetMaxTotalMillSeconds()));
  } else {
    // No acceleration phase to speak of: a constant speed over the time, or at the speed set.
    return InitConstantSpeed(distance, total);
  }
  t1_ = a * total;
  t3_ = f * total;
  t2_ = total - t1_ - t3_;
  v_ = 2 * k_ * a * total;
  return total;
}

double AnimationPlayer::GetDistanceAt(double t) const {
  if (t <= t1_) return k_ * t * t;
  if (t <= t1_ + t2_) return (t - t1_) * v_ + k_ * t1_ * t1_;
  double tau = t - t1_ - t2_;
  return k_ * t1_ * t1_ + v_ * t2_ + m_ * tau * tau + v_ * tau;
}

}  // namespace ui

#include "ui/animation/frame_timer.h"

#include "ui/animation/timer_manager.h"
#include "ui/core/global_manager.h"

namespace ui {

int FrameTimer::NormalizeFrameDelay(int stored_delay_ms) {
  if (stored_delay_ms <= 28) return 100;
  if (stored_delay_ms <= 48) return 50;
  return stored_delay_ms;
}

// The frames, not the delays, set the length of a pass: a file may store fewer delays than it
// has frames, and every frame must still be shown.
bool FrameTimer::Start(size_t frame_count, const std::vector<int>& frame_delays_ms,
                       int play_count, const FrameCallback& on_frame) {
  Stop();
  if (frame_count < 2 || play_count == 0) return false;
  if (play_count > 0 && completed_plays_ >= play_count) return false;
  delays_ = frame_delays_ms;
  delays_.resize(frame_count, ImageInfo::kDefaultFrameDelayMs);
  play_count_ = play_count;
  on_frame_ = on_frame;
  if (frame_ >= delays_.size()) frame_ = 0;
  flag_ = std::make_unique<nbase::WeakCallbackFlag>();
  ScheduleNext();
  return true;
}

FrameTimer::~FrameTimer() { Stop(); }

void FrameTimer::Stop() {
  if (!flag_) return;
  flag_.reset();
  TimerManager::GetInstance()->DropCanceledTimers();
}

void FrameTimer::Reset() {
  Stop();
  frame_ = 0;
  completed_plays_ = 0;
}

void FrameTimer::ScheduleNext() {
  // One-shot timers: every frame has its own delay.
  nbase::Closure advance = [this] { Advance(); };
  TimerManager::GetInstance()->AddCancelableTimer(
      flag_->BindWeak(advance), static_cast<UINT>(NormalizeFrameDelay(delays_[frame_])), 1);
}

void FrameTimer::Advance() {
  if (frame_ + 1 == delays_.size()) {
    ++completed_plays_;
    if (play_count_ > 0 && completed_plays_ >= play_count_) {
      Stop();  // the last pass ends on its last frame
      return;
    }
    frame_ = 0;
  } else {
    ++frame_;
  }
  ScheduleNext();
  // Last: the callback may stop or destroy this timer.
  if (on_frame_) on_frame_(frame_);
}

}  // namespace ui

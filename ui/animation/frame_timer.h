#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "base/callback.h"

namespace ui {

// Steps through the frames of an animated image, each shown for its own delay, on the UI
// timer service.
class FrameTimer {
 public:
  using FrameCallback = std::function<void(size_t frame)>;

  // The delay a frame is shown for, from its stored delay in ms: very short delays, which
  // many files carry by mistake, are slowed down as browsers do.
  static int NormalizeFrameDelay(int stored_delay_ms);

  FrameTimer() = default;
  ~FrameTimer();
  FrameTimer(const FrameTimer&) = delete;
  FrameTimer& operator=(const FrameTimer&) = delete;

  // Plays frame_count frames from the current one; on_frame runs with each new frame index.
  // Frame i is shown for frame_delays_ms[i], or ImageInfo::kDefaultFrameDelayMs when the list
  // is shorter. play_count limits the number of passes through all frames (-1 = forever); the
  // last pass stops on the last frame. False when there is nothing to animate (fewer than two
  // frames).
  bool Start(size_t frame_count, const std::vector<int>& frame_delays_ms, int play_count,
             const FrameCallback& on_frame);
  void Stop();
  // Stops and goes back to the first frame with no plays counted.
  void Reset();

  bool IsPlaying() const { return flag_ != nullptr; }
  size_t GetCurrentFrame() const { return frame_; }
  int GetCompletedPlays() const { return completed_plays_; }

 private:
  void ScheduleNext();
  void Advance();

  std::vector<int> delays_;  // one per frame
  int play_count_ = -1;
  FrameCallback on_frame_;
  size_t frame_ = 0;
  int completed_plays_ = 0;
  std::unique_ptr<nbase::WeakCallbackFlag> flag_;  // null while stopped
};

}  // namespace ui

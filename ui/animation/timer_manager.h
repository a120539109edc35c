#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

#include "base/callback.h"

namespace ui {

// Milliseconds on the high-resolution performance counter.
double HighResolutionNowMs();

// The process's high-rate timer for animations and delayed UI work. A multimedia timer posts a
// tick to a message-only window on the UI thread, where due callbacks run. Used from the UI
// thread only; the instance is created there on first use.
class TimerManager {
 public:
  // The message the multimedia timer posts to the timer window.
  static constexpr UINT kTickMessage = 11023;
  static constexpr UINT kDefaultPeriodMs = 16;
  static constexpr wchar_t kWindowClass[] = L"UI_ANIMATION_TIMERMANAGER_H_";

  static TimerManager* GetInstance();

  // Runs callback every interval_ms (at least 1) on the UI thread, times times in all, or, with
  // -1, until the callback's owner is gone. A callback whose owner is gone is dropped unrun.
  bool AddCancelableTimer(const nbase::WeakCallback<nbase::Closure>& callback, UINT interval_ms,
                          int times);

  // Forgets the timers whose owners are gone and stops the multimedia timer when none is left.
  // Owners call it when they cancel: otherwise the system timer would keep ticking until the
  // next tick is handled, or, with no message loop running, until the process ends.
  void DropCanceledTimers();

  // The multimedia timer now running (0 when none) and its period.
  UINT GetSystemTimerId() const { return system_timer_id_; }
  UINT GetSystemTimerPeriod() const { return system_timer_period_; }
  size_t GetPendingTimerCount() const { return queue_.size(); }

  TimerManager(const TimerManager&) = delete;
  TimerManager& operator=(const TimerManager&) = delete;

 private:
  struct Entry {
    nbase::WeakCallback<nbase::Closure> callback;
    double due_ms;
    UINT interval_ms;
    int times_left;  // -1: unlimited
    uint64_t sequence;  // keeps timers due at the same moment in the order they were added
  };
  struct FiresLater {
    bool operator()(const Entry& a, const Entry& b) const {
      return a.due_ms != b.due_ms ? a.due_ms > b.due_ms : a.sequence > b.sequence;
    }
  };

  TimerManager();
  ~TimerManager();

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static void CALLBACK OnSystemTimer(UINT id, UINT message, DWORD_PTR user, DWORD_PTR,
                                     DWORD_PTR);

  void Poll();
  void Schedule(Entry entry);
  void UpdateSystemTimer();
  void KillSystemTimer();

  HWND window_ = nullptr;
  std::priority_queue<Entry, std::vector<Entry>, FiresLater> queue_;
  uint64_t next_sequence_ = 0;
  UINT system_timer_id_ = 0;
  UINT system_timer_period_ = 0;
  // Set while a tick is posted and not yet handled, so a busy UI thread is not flooded.
  std::atomic<bool> tick_pending_{false};
};

}  // namespace ui

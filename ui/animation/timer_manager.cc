#include "ui/animation/timer_manager.h"

#include <mmsystem.h>

#include <algorithm>

namespace ui {

double HighResolutionNowMs() {
  static const double frequency = [] {
    LARGE_INTEGER value;
    ::QueryPerformanceFrequency(&value);
    return static_cast<double>(value.QuadPart);
  }();
  LARGE_INTEGER counter;
  ::QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) * 1000.0 / frequency;
}

TimerManager* TimerManager::GetInstance() {
  static TimerManager instance;
  return &instance;
}

TimerManager::TimerManager() {
  HINSTANCE module = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &TimerManager::WindowProc;
  window_class.hInstance = module;
  window_class.lpszClassName = kWindowClass;
  ::RegisterClassExW(&window_class);
  window_ = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module,
                              nullptr);
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TimerManager::~TimerManager() {
  // Runs at process exit, possibly on another thread: stop the system thread's posts, but
  // leave the window to the end of its thread.
  KillSystemTimer();
}

bool TimerManager::AddCancelableTimer(const nbase::WeakCallback<nbase::Closure>& callback,
                                      UINT interval_ms, int times) {
  if (!window_ || callback.Expired() || times == 0) return false;
  interval_ms = std::max<UINT>(interval_ms, 1);
  double due_ms = HighResolutionNowMs() + interval_ms;
  Schedule(Entry{callback, due_ms, interval_ms, times, next_sequence_++});
  UpdateSystemTimer();
  return true;
}

void TimerManager::Schedule(Entry entry) { queue_.push(std::move(entry)); }

void TimerManager::DropCanceledTimers() {
  std::vector<Entry> live;
  while (!queue_.empty()) {
    if (!queue_.top().callback.Expired()) live.push_back(queue_.top());
    queue_.pop();
  }
  for (Entry& entry : live) Schedule(std::move(entry));
  UpdateSystemTimer();
}

LRESULT CALLBACK TimerManager::WindowProc(HWND window, UINT message, WPARAM wparam,
                                          LPARAM lparam) {
  if (message == kTickMessage) {
    auto* self = reinterpret_cast<TimerManager*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self) {
      self->tick_pending_ = false;
      self->Poll();
    }
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

void CALLBACK TimerManager::OnSystemTimer(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  // Runs on the multimedia timer's own thread: only hand the tick over to the UI thread.
  auto* self = reinterpret_cast<TimerManager*>(user);
  if (self->tick_pending_.exchange(true)) return;
  // A full message queue refuses the post; forget it, or no tick would ever be posted again.
  if (!::PostMessageW(self->window_, kTickMessage, 0, 0)) self->tick_pending_ = false;
}

void TimerManager::Poll() {
  // Pass 1: take every due timer out, so that callbacks adding timers or running a nested
  // message loop never see a half-processed queue.
  double now = HighResolutionNowMs();
  std::vector<Entry> due;
  while (!queue_.empty() && queue_.top().due_ms <= now) {
    due.push_back(queue_.top());
    queue_.pop();
  }
  // Pass 2: fire them, dropping those whose owner is gone or whose count is used up, and put
  // the others back one interval later (never in the past, so a stalled loop does not burst).
  for (Entry& entry : due) {
    if (entry.callback.Expired()) continue;
    entry.callback();
    if (entry.times_left > 0 && --entry.times_left == 0) continue;
    if (entry.callback.Expired()) continue;
    entry.due_ms = std::max(entry.due_ms + entry.interval_ms, now);
    entry.sequence = next_sequence_++;
    Schedule(std::move(entry));
  }
  UpdateSystemTimer();
}

void TimerManager::UpdateSystemTimer() {
  if (queue_.empty()) {
    KillSystemTimer();
    return;
  }
  // The timer ticks every 16 ms; a timer due sooner shortens the next period to its remaining
  // time plus 2 ms, so the tick arrives just after it is due.
  double remaining = queue_.top().due_ms - HighResolutionNowMs();
  UINT period = kDefaultPeriodMs;
  if (remaining < kDefaultPeriodMs) period = static_cast<UINT>(std::max(remaining, 0.0)) + 2;
  if (system_timer_id_ && period == system_timer_period_) return;
  KillSystemTimer();
  system_timer_id_ = ::timeSetEvent(period, 1, &TimerManager::OnSystemTimer,
                                    reinterpret_cast<DWORD_PTR>(this),
                                    TIME_PERIODIC | TIME_CALLBACK_FUNCTION | TIME_KILL_SYNCHRONOUS);
  system_timer_period_ = system_timer_id_ ? period : 0;
}

void TimerManager::KillSystemTimer() {
  if (system_timer_id_) ::timeKillEvent(system_timer_id_);
  system_timer_id_ = 0;
  system_timer_period_ = 0;
}

}  // namespace ui

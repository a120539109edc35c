#include "base/win_message_pump.h"

#include "base/lock.h"
#include "base/message_loop.h"

namespace nbase {
namespace {

// Timers are never set shorter than this: the system would round a shorter one up anyway.
constexpr int64_t kMinTimerDelayMs = 10;
constexpr int64_t kMaxWaitMs = 0xFFFFFFFE;

HINSTANCE ModuleOfPump() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ModuleOfPump), &module);
  return module;
}

// The window class is shared by the pumps of all UI threads. It is registered by the first
// pump and unregistered by the last, so that one thread ending cannot pull the class away
// from under another that is creating its window.
class PumpWindowClass {
 public:
  static bool Acquire(WNDPROC window_proc) {
    PumpWindowClass& self = Get();
    AutoLock lock(self.lock_);
    if (self.users_ == 0) {
      WNDCLASSEXW window_class = {};
      window_class.cbSize = sizeof(window_class);
      window_class.lpfnWndProc = window_proc;
      window_class.hInstance = ModuleOfPump();
      window_class.lpszClassName = WinUIMessagePump::kWindowClassName;
      if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return false;
      }
    }
    ++self.users_;
    return true;
  }

  static void Release() {
    PumpWindowClass& self = Get();
    AutoLock lock(self.lock_);
    if (self.users_ > 0 && --self.users_ == 0) {
      UnregisterClassW(WinUIMessagePump::kWindowClassName, ModuleOfPump());
    }
  }

 private:
  static PumpWindowClass& Get() {
    static PumpWindowClass* instance = new PumpWindowClass;  // lives until the process ends
    return *instance;
  }

  Lock lock_;
  int users_ = 0;
};

}  // namespace

// ---- WinMessagePump ----

WinMessagePump::WinMessagePump() = default;

WinMessagePump::~WinMessagePump() = default;

void WinMessagePump::Quit() {
  if (state_) state_->should_quit = true;
}

void WinMessagePump::RunWithState(Delegate* delegate, MessageDispatcher* dispatcher) {
  RunState state;
  state.run_depth = state_ ? state_->run_depth + 1 : 1;
  state.delegate = delegate;
  state.dispatcher = dispatcher;
  RunState* previous = state_;
  state_ = &state;
  PumpLoop();
  state_ = previous;
}

int64_t WinMessagePump::GetCurrentDelay() const {
  if (delayed_work_time_.is_null()) return -1;
  int64_t delay = (delayed_work_time_ - MonoTime::Now()).ToMillisecondsRoundedUp();
  return delay < 0 ? 0 : delay;
}

DWORD WinMessagePump::GetCurrentWaitTimeout() const {
  int64_t delay = GetCurrentDelay();
  if (delay < 0) return INFINITE;
  return static_cast<DWORD>(delay > kMaxWaitMs ? kMaxWaitMs : delay);
}

// ---- WinUIMessagePump ----

WinUIMessagePump::WinUIMessagePump() {
  if (!PumpWindowClass::Acquire(&WindowProc)) {
    OutputDebugStringA("nbase: cannot register the message pump window class\n");
    return;
  }
  window_ = CreateWindowExW(0, kWindowClassName, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            ModuleOfPump(), nullptr);
  if (!window_) {
    OutputDebugStringA("nbase: cannot create the message pump window\n");
    PumpWindowClass::Release();
    return;
  }
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

WinUIMessagePump::~WinUIMessagePump() {
  if (!window_) return;
  DestroyWindow(window_);
  PumpWindowClass::Release();
}

void WinUIMessagePump::Run(Delegate* delegate) { RunWithState(delegate, nullptr); }

void WinUIMessagePump::RunWithDispatcher(Delegate* delegate, MessageDispatcher* dispatcher) {
  RunWithState(delegate, dispatcher);
}

// However many threads post at once, only the one that turns the flag from 0 to 1 posts a
// message: the queue never holds more than one wake-up. Should the post fail (a full message
// queue), the flag is cleared again so that the next post retries instead of the loop never
// being woken again.
void WinUIMessagePump::WakeUp() {
  if (InterlockedExchange(&have_work_, 1)) return;
  if (!PostMessageW(window_, kWakeUpMessage, reinterpret_cast<WPARAM>(this), 0)) {
    InterlockedExchange(&have_work_, 0);
  }
}

void WinUIMessagePump::SetWakeUpTime(const MonoTime& run_time) {
  delayed_work_time_ = run_time;
  int64_t delay = GetCurrentDelay();
  if (delay < kMinTimerDelayMs) delay = kMinTimerDelayMs;
  if (delay > kMaxWaitMs) delay = kMaxWaitMs;
  if (SetTimer(window_, reinterpret_cast<UINT_PTR>(this), static_cast<UINT>(delay), nullptr)) {
    timer_set_ = true;
  }
}

void WinUIMessagePump::KillWakeUpTimer() {
  KillTimer(window_, reinterpret_cast<UINT_PTR>(this));
  timer_set_ = false;
}

void WinUIMessagePump::AddObserver(UIObserver* observer) { observers_.AddObserver(observer); }

void WinUIMessagePump::RemoveObserver(UIObserver* observer) {
  observers_.RemoveObserver(observer);
}

void WinUIMessagePump::NotifyBeforeMessage(const MSG& message) {
  observers_.Notify(&UIObserver::BeforeMessage, message);
}

void WinUIMessagePump::NotifyAfterMessage(const MSG& message) {
  observers_.Notify(&UIObserver::AfterMessage, message);
}

// One pass takes a window message, then an immediate task, then a due delayed task; the pump
// sleeps only after a pass in which none of them (nor idle work) did anything.
void WinUIMessagePump::PumpLoop() {
  for (;;) {
    bool more_work = ProcessNextWindowsMessage();
    if (state_->should_quit) break;

    more_work |= state_->delegate->RunImmediateWork();
    if (state_->should_quit) break;

    more_work |= state_->delegate->RunDueDelayedWork(&delayed_work_time_);
    // Immediate work is pending and no delayed task is: a running timer would only wake the
    // thread for nothing.
    if (more_work && delayed_work_time_.is_null() && timer_set_) KillWakeUpTimer();
    if (state_->should_quit) break;
    if (more_work) continue;

    more_work = state_->delegate->RunIdleWork();
    if (state_->should_quit) break;
    if (more_work) continue;

    WaitForWork();
  }
}

// A message sent from another thread is delivered inside PeekMessageW and never returned, so a
// pending sent message counts as work done: the pass repeats instead of sleeping.
bool WinUIMessagePump::ProcessNextWindowsMessage() {
  DWORD status = GetQueueStatus(QS_SENDMESSAGE);
  MSG message;
  if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return ProcessMessage(message);
  return (HIWORD(status) & QS_SENDMESSAGE) != 0;
}

// MWMO_INPUTAVAILABLE also returns for input that was already in the queue when the wait
// began. Mouse input the system has announced but not yet queued would make the wait return at
// once, again and again; WaitMessage() sleeps until it is really there.
void WinUIMessagePump::WaitForWork() {
  DWORD result = MsgWaitForMultipleObjectsEx(0, nullptr, GetCurrentWaitTimeout(), QS_ALLINPUT,
                                             MWMO_INPUTAVAILABLE);
  if (result != WAIT_OBJECT_0) return;
  DWORD queue_status = GetQueueStatus(QS_MOUSE);
  MSG message;
  if ((HIWORD(queue_status) & (QS_MOUSEMOVE | QS_MOUSEBUTTON)) &&
      !PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE)) {
    WaitMessage();
  }
}

// Returns whether the pass should go on without sleeping.
bool WinUIMessagePump::ProcessMessage(const MSG& message) {
  if (message.message == WM_QUIT) {
    // Nested runs and the outer code each need to see the quit, so it goes back in the queue.
    state_->should_quit = true;
    PostQuitMessage(static_cast<int>(message.wParam));
    return false;
  }
  if (message.message == kWakeUpMessage && message.hwnd == window_) {
    return ProcessWakeUpReplacement();
  }
  MSG copy = message;
  if (CallMsgFilterW(&copy, kMessageFilterCode)) return true;  // a hook consumed it

  NotifyBeforeMessage(message);
  if (state_->dispatcher) {
    if (!state_->dispatcher->Dispatch(message)) state_->should_quit = true;
  } else {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  NotifyAfterMessage(message);
  return true;
}

// The wake-up message took a turn that another message may have been waiting for. Handle one
// real message in its place, so that a flood of posts cannot starve input and painting, and
// clear the flag so that the next post wakes the pump again. Inside an operating-system modal
// loop only paint and timer messages are taken: the modal loop must see everything else.
bool WinUIMessagePump::ProcessWakeUpReplacement() {
  MSG message;
  bool have_message;
  MessageLoop* loop = MessageLoop::current();
  if (loop && loop->os_modal_loop()) {
    have_message = PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE) ||
                   PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE);
  } else {
    have_message = PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE;
  }
  InterlockedExchange(&have_work_, 0);
  if (!have_message) return false;
  // The queue is not empty, so tasks may still be waiting behind the message just taken.
  WakeUp();
  return ProcessMessage(message);
}

// The wake-up and the timer also arrive here when someone else's message loop (a modal dialog,
// a message box) dispatches them; tasks then keep running under that loop.
LRESULT CALLBACK WinUIMessagePump::WindowProc(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
  auto* pump = reinterpret_cast<WinUIMessagePump*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (pump && wparam == reinterpret_cast<WPARAM>(pump)) {
    if (message == kWakeUpMessage) pump->HandleWakeUpMessage();
    if (message == WM_TIMER) pump->HandleTimerMessage();
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void WinUIMessagePump::HandleWakeUpMessage() {
  if (!state_) {
    // No run of ours is active (a message box before the loop started): nothing may run, but
    // the next post must be able to wake us again.
    InterlockedExchange(&have_work_, 0);
    return;
  }
  ProcessWakeUpReplacement();
  if (state_->delegate->RunImmediateWork()) WakeUp();
}

void WinUIMessagePump::HandleTimerMessage() {
  KillWakeUpTimer();
  if (!state_) return;
  state_->delegate->RunDueDelayedWork(&delayed_work_time_);
  if (!delayed_work_time_.is_null()) SetWakeUpTime(delayed_work_time_);
}

// ---- WinIOMessagePump ----

WinIOMessagePump::WinIOMessagePump() {
  port_ = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  if (!port_) port_ = INVALID_HANDLE_VALUE;
}

WinIOMessagePump::~WinIOMessagePump() {
  if (port_ != INVALID_HANDLE_VALUE) CloseHandle(port_);
}

void WinIOMessagePump::Run(Delegate* delegate) { RunWithState(delegate, nullptr); }

// The wake-up packet carries the pump as both key and overlapped pointer, a pair no real
// operation can have.
void WinIOMessagePump::WakeUp() {
  if (InterlockedExchange(&have_work_, 1)) return;
  if (!PostQueuedCompletionStatus(port_, 0, reinterpret_cast<ULONG_PTR>(this),
                                  reinterpret_cast<OVERLAPPED*>(this))) {
    InterlockedExchange(&have_work_, 0);
  }
}

// The wait in PumpLoop() reads the delayed work time itself; there is no timer to set.
void WinIOMessagePump::SetWakeUpTime(const MonoTime& run_time) { delayed_work_time_ = run_time; }

bool WinIOMessagePump::RegisterIOHandler(HANDLE file, IOHandler* handler) {
  return CreateIoCompletionPort(file, port_, reinterpret_cast<ULONG_PTR>(handler), 1) == port_;
}

void WinIOMessagePump::AddObserver(IOObserver* observer) { observers_.AddObserver(observer); }

void WinIOMessagePump::RemoveObserver(IOObserver* observer) {
  observers_.RemoveObserver(observer);
}

void WinIOMessagePump::PumpLoop() {
  for (;;) {
    bool more_work = state_->delegate->RunImmediateWork();
    if (state_->should_quit) break;

    more_work |= WaitForIOCompletion(0);
    if (state_->should_quit) break;

    more_work |= state_->delegate->RunDueDelayedWork(&delayed_work_time_);
    if (state_->should_quit) break;
    if (more_work) continue;

    more_work = state_->delegate->RunIdleWork();
    if (state_->should_quit) break;
    if (more_work) continue;

    WaitForIOCompletion(GetCurrentWaitTimeout());
  }
}

// Returns whether a packet was handled. A failed dequeue without a packet is a time-out; with
// a packet it is a failed operation, reported to its handler with the error code.
bool WinIOMessagePump::WaitForIOCompletion(DWORD timeout) {
  DWORD bytes = 0;
  ULONG_PTR key = 0;
  OVERLAPPED* overlapped = nullptr;
  DWORD error = 0;
  if (!GetQueuedCompletionStatus(port_, &bytes, &key, &overlapped, timeout)) {
    if (!overlapped) return false;
    error = GetLastError();
    bytes = 0;
  }
  if (key == reinterpret_cast<ULONG_PTR>(this) &&
      overlapped == reinterpret_cast<OVERLAPPED*>(this)) {
    InterlockedExchange(&have_work_, 0);
    return true;
  }
  if (!overlapped) return true;  // a packet posted without a context carries nothing to run
  auto* context = reinterpret_cast<IOContext*>(overlapped);
  if (!context->handler) {
    delete context;
    return true;
  }
  observers_.Notify(&IOObserver::BeforeIoEvent);
  context->handler->IoCompleted(context, bytes, error);
  observers_.Notify(&IOObserver::AfterIoEvent);
  return true;
}

}  // namespace nbase

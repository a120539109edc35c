#pragma once

#include <windows.h>

#include <cstdint>

#include "base/message_pump.h"
#include "base/observer_list.h"
#include "base/time.h"

namespace nbase {

class MessageDispatcher;

// The common part of the two pumps bound to Windows objects: the have-work flag that keeps at
// most one wake-up outstanding, the delayed work time and the stack of active runs.
class WinMessagePump : public MessagePump {
 public:
  ~WinMessagePump() override;

  void Quit() override;

 protected:
  // One per active Run(), nested like the loop's run frames.
  struct RunState {
    int run_depth = 0;
    bool should_quit = false;
    Delegate* delegate = nullptr;
    MessageDispatcher* dispatcher = nullptr;  // not owned; null for plain Run()
  };

  WinMessagePump();

  // Pushes a run state, runs PumpLoop() until it ends and pops the state again.
  void RunWithState(Delegate* delegate, MessageDispatcher* dispatcher);
  virtual void PumpLoop() = 0;

  // Milliseconds until the delayed work time, rounded up and never negative; -1 when there is
  // no delayed work time.
  int64_t GetCurrentDelay() const;
  // The delay as a wait time-out: INFINITE for none, capped below INFINITE otherwise.
  DWORD GetCurrentWaitTimeout() const;

  // 1 while a wake-up (message or packet) is outstanding; changed only by interlocked exchange.
  volatile LONG have_work_ = 0;
  MonoTime delayed_work_time_;
  RunState* state_ = nullptr;  // the innermost active run, on the stack of RunWithState()
};

// The pump of UI loops: dispatches window messages and runs tasks between them. Wake-ups arrive
// as WM_USER + 1 posted to a hidden message-only window, delayed tasks as WM_TIMER on it.
class WinUIMessagePump : public WinMessagePump {
 public:
  // Watches every window message the pump dispatches.
  class UIObserver {
   public:
    virtual ~UIObserver() = default;
    virtual void BeforeMessage(const MSG& message) = 0;
    virtual void AfterMessage(const MSG& message) = 0;
  };

  // The wake-up message; wParam carries the pump's address.
  static constexpr UINT kWakeUpMessage = WM_USER + 1;
  // The code the pump hands to CallMsgFilterW, so message filter hooks can recognise it.
  static constexpr int kMessageFilterCode = 0x5001;
  static constexpr wchar_t kWindowClassName[] = L"NexoraMessagePumpWindow";

  WinUIMessagePump();
  ~WinUIMessagePump() override;

  void Run(Delegate* delegate) override;
  // Like Run(), but each message goes to |dispatcher| instead of being translated and
  // dispatched; the run ends when the dispatcher returns false.
  void RunWithDispatcher(Delegate* delegate, MessageDispatcher* dispatcher);
  void WakeUp() override;
  void SetWakeUpTime(const MonoTime& run_time) override;

  void AddObserver(UIObserver* observer);
  void RemoveObserver(UIObserver* observer);

  // The message-only window that receives wake-ups and timers.
  HWND window() const { return window_; }

 protected:
  void PumpLoop() override;
  virtual void NotifyBeforeMessage(const MSG& message);
  virtual void NotifyAfterMessage(const MSG& message);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void HandleWakeUpMessage();
  void HandleTimerMessage();
  bool ProcessNextWindowsMessage();
  bool ProcessMessage(const MSG& message);
  bool ProcessWakeUpReplacement();
  void WaitForWork();

  void KillWakeUpTimer();

  HWND window_ = nullptr;
  // Whether the delayed-work timer may be running: KillTimer is a round trip to the window
  // system, too dear to make after every task for a timer that was never set.
  bool timer_set_ = false;
  ObserverList<UIObserver> observers_;
};

// The pump of I/O loops: waits on an I/O completion port, runs the completion handlers of
// finished overlapped operations and runs tasks between them.
class WinIOMessagePump : public WinMessagePump {
 public:
  class IOHandler;

  // One overlapped operation. The OVERLAPPED comes first so that the pointer the port returns
  // is the context itself.
  struct IOContext {
    OVERLAPPED overlapped;
    IOHandler* handler;  // null: the pump deletes the context when it completes
  };

  class IOHandler {
   public:
    virtual ~IOHandler() = default;
    // |error| is 0 on success, else the GetLastError() code of the failed operation.
    virtual void IoCompleted(IOContext* context, DWORD bytes_transferred, DWORD error) = 0;
  };

  // Watches every completion the pump hands to a handler.
  class IOObserver {
   public:
    virtual ~IOObserver() = default;
    virtual void BeforeIoEvent() = 0;
    virtual void AfterIoEvent() = 0;
  };

  WinIOMessagePump();
  ~WinIOMessagePump() override;

  void Run(Delegate* delegate) override;
  void WakeUp() override;
  void SetWakeUpTime(const MonoTime& run_time) override;

  // Associates a handle opened for overlapped I/O with the port, so that its completions are
  // delivered to the handler named in each operation's IOContext.
  bool RegisterIOHandler(HANDLE file, IOHandler* handler);

  void AddObserver(IOObserver* observer);
  void RemoveObserver(IOObserver* observer);

 protected:
  void PumpLoop() override;

 private:
  bool WaitForIOCompletion(DWORD timeout);

  HANDLE port_ = INVALID_HANDLE_VALUE;  // owned
  ObserverList<IOObserver> observers_;
};

}  // namespace nbase

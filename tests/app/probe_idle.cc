/*
 * Counts what the program does while idle by redirecting its own imports of UpdateLayeredWindow,
 * DispatchMessageW, MsgWaitForMultipleObjectsEx, WaitForSingleObject and timeSetEvent to wrappers
 * that bump shared atomic counters and then call the saved originals. The first opaque frame
 * pushed through UpdateLayeredWindow starts a single CountIdle thread. That thread waits the
 * settle time, zeroes the counters, sleeps through the counting window, writes the figures and the
 * CPU time to the log and terminates the process. Counting can only begin after StartIdleCount has
 * installed the hooks, because the frame hook is what starts it.
 */
#include "tests/app/probe_idle.h"

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdio>

#include "tests/app/probe_imports.h"

namespace probe {
namespace {

using UpdateLayeredWindowFunction = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*,
                                                  COLORREF, BLENDFUNCTION*, DWORD);
using DispatchMessageFunction = LRESULT(WINAPI*)(const MSG*);
using MsgWaitFunction = DWORD(WINAPI*)(DWORD, const HANDLE*, DWORD, DWORD, DWORD);
using WaitFunction = DWORD(WINAPI*)(HANDLE, DWORD);
using TimeSetEventFunction = MMRESULT(WINAPI*)(UINT, UINT, LPTIMECALLBACK, DWORD_PTR, UINT);

// The real entry points each wrapper forwards to, filled by Hook from the values Redirect returns.
struct Originals {
  UpdateLayeredWindowFunction update_layered_window = nullptr;
  DispatchMessageFunction dispatch_message = nullptr;
  MsgWaitFunction msg_wait = nullptr;
  WaitFunction wait = nullptr;
  TimeSetEventFunction time_set_event = nullptr;
} g_originals;

// Bumped from any thread, hence atomic; Clear runs once the settle time has passed, so start-up
// activity is left out of the figures.
struct Counts {
  std::atomic<long> frames{0};
  std::atomic<long> messages{0};
  std::atomic<long> timer_messages{0};
  std::atomic<long> ui_wakeups{0};
  std::atomic<long> worker_wakeups{0};
  std::atomic<long> mm_timer_fires{0};
  std::atomic<long> mm_timers_started{0};
  void Clear() {
    // Assigning to an atomic yields the stored value, so each chain stores 0 in every counter it
    // names.
    frames = messages = timer_messages = ui_wakeups = worker_wakeups = 0;
    mm_timer_fires = mm_timers_started = 0;
  }
} g_counts;

std::wstring g_log_path;
int g_seconds = 30;
int g_settle_ms = 2000;
// Set by the first opaque frame; exchange lets only one caller see false, so at most one counting
// thread is ever started.
std::atomic<bool> g_started{false};

// One multimedia timer's own callback and data, kept while it may fire.
struct TimerHook {
  LPTIMECALLBACK callback;
  DWORD_PTR user;
};

// Stands in for every callback given to timeSetEvent: it counts the fire, then calls the program's
// own callback with its own data, taken from the TimerHook passed as user data; the last two
// arguments are passed as 0.
void CALLBACK CountedTimer(UINT id, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  ++g_counts.mm_timer_fires;
  auto* hook = reinterpret_cast<TimerHook*>(user);
  hook->callback(id, message, hook->user, 0, 0);
}

// Kernel plus user CPU time of the whole process in 100 ns units, each FILETIME joined from its
// two 32-bit halves; e.g. high 1, low 0 gives 4294967296 units, about 429 s.
int64_t ProcessCpu100ns() {
  FILETIME created, exited, kernel, user;
  ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto value = [](const FILETIME& t) {
    return (static_cast<int64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return value(kernel) + value(user);
}

// Runs on its own thread; the counters keep running while it sleeps, and g_seconds = 30 means a
// 30000 ms window.
DWORD WINAPI CountIdle(void*) {
  ::Sleep(g_settle_ms);
  g_counts.Clear();
  const int64_t cpu_start = ProcessCpu100ns();
  ::Sleep(g_seconds * 1000);
  // Dividing the 100 ns units by 10 gives microseconds: 25,000,000 units become 2,500,000 us, i.e.
  // 2.5 s of CPU.
  const int64_t cpu_us = (ProcessCpu100ns() - cpu_start) / 10;
  FILE* file = _wfopen(g_log_path.c_str(), L"w");
  if (file != nullptr) {
    fprintf(file, "seconds=%d\ncpu_us=%lld\nframes=%ld\nmessages=%ld\ntimer_messages=%ld\n"
                  "ui_wakeups=%ld\nworker_wakeups=%ld\nmm_timers_started=%ld\n"
                  "mm_timer_fires=%ld\n",
            g_seconds, static_cast<long long>(cpu_us), g_counts.frames.load(),
            g_counts.messages.load(), g_counts.timer_messages.load(), g_counts.ui_wakeups.load(),
            g_counts.worker_wakeups.load(), g_counts.mm_timers_started.load(),
            g_counts.mm_timer_fires.load());
    fclose(file);
  }
  ::TerminateProcess(::GetCurrentProcess(), 0);
  // Not reached, since TerminateProcess on the current process does not return.
  return 0;
}

// Every call counts as a frame. A call with no blend or with full constant alpha means the window
// is fully shown, and the first such call starts the counting thread, whose handle is closed at
// once because nothing waits on it.
BOOL WINAPI CountedUpdateLayeredWindow(HWND hwnd, HDC screen, POINT* position, SIZE* size,
                                       HDC source, POINT* source_point, COLORREF key,
                                       BLENDFUNCTION* blend, DWORD flags) {
  ++g_counts.frames;
  BOOL result = g_originals.update_layered_window(hwnd, screen, position, size, source,
                                                  source_point, key, blend, flags);
  const bool opaque = blend == nullptr || blend->SourceConstantAlpha == 255;
  if (opaque && !g_started.exchange(true)) {
    ::CloseHandle(::CreateThread(nullptr, 0, CountIdle, nullptr, 0, nullptr));
  }
  return result;
}

LRESULT WINAPI CountedDispatchMessage(const MSG* message) {
  ++g_counts.messages;
  // WM_TIMER messages are counted both in messages and in timer_messages.
  if (message->message == WM_TIMER) ++g_counts.timer_messages;
  return g_originals.dispatch_message(message);
}

// Counts one UI wake-up per return, whatever ended the wait: timeout, message or handle.
DWORD WINAPI CountedMsgWait(DWORD count, const HANDLE* handles, DWORD ms, DWORD mask,
                            DWORD flags) {
  DWORD result = g_originals.msg_wait(count, handles, ms, mask, flags);
  ++g_counts.ui_wakeups;
  return result;
}

// Every return from WaitForSingleObject made through the program's own import counts as a worker
// wake-up, whichever thread made it.
DWORD WINAPI CountedWait(HANDLE handle, DWORD ms) {
  DWORD result = g_originals.wait(handle, ms);
  ++g_counts.worker_wakeups;
  return result;
}

// Starts the real timer with CountedTimer as its callback and a TimerHook holding the program's
// callback and data, so each fire is counted before being passed on.
MMRESULT WINAPI CountedTimeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback,
                                    DWORD_PTR user, UINT event) {
  ++g_counts.mm_timers_started;
  // Leaked on purpose: the timer may fire until the program ends, which ends the count anyway.
  auto* hook = new TimerHook{callback, user};
  return g_originals.time_set_event(delay, resolution, CountedTimer,
                                    reinterpret_cast<DWORD_PTR>(hook), event);
}

// Redirects one import and stores the original in the matching Originals slot; true only when the
// import was found.
template <typename Function>
bool Hook(const wchar_t* dll_name, const char* dll, const char* name, void* replacement,
          Function* original) {
  *original = reinterpret_cast<Function>(Redirect(dll_name, dll, name, replacement));
  return *original != nullptr;
}

}  // namespace

bool StartIdleCount(const std::wstring& log_path, int seconds, int settle_ms) {
  g_log_path = log_path;
  g_seconds = seconds;
  g_settle_ms = settle_ms;
  // Hooks are installed in this order, and the chain stops at the first import not found, leaving
  // the earlier ones in place.
  return Hook(L"user32.dll", "user32.dll", "UpdateLayeredWindow",
              reinterpret_cast<void*>(&CountedUpdateLayeredWindow),
              &g_originals.update_layered_window) &&
         Hook(L"user32.dll", "user32.dll", "DispatchMessageW",
              reinterpret_cast<void*>(&CountedDispatchMessage), &g_originals.dispatch_message) &&
         Hook(L"user32.dll", "user32.dll", "MsgWaitForMultipleObjectsEx",
              reinterpret_cast<void*>(&CountedMsgWait), &g_originals.msg_wait) &&
         Hook(L"kernel32.dll", "kernel32.dll", "WaitForSingleObject",
              reinterpret_cast<void*>(&CountedWait), &g_originals.wait) &&
         Hook(L"winmm.dll", "winmm.dll", "timeSetEvent",
              reinterpret_cast<void*>(&CountedTimeSetEvent), &g_originals.time_set_event);
}

}  // namespace probe

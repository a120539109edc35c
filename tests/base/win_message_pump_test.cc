/*
 * Tests the Windows UI and I/O message pumps. A WH_GETMESSAGE hook counts the pump window's
 * wake-up messages while posters run on other threads inside a single UI task, so the loop can
 * take no message until they finish. Other tests use window procedures and WH_MSGFILTER hooks to
 * check WM_QUIT in nested runs, messages consumed by a filter, a MessageDispatcher, tasks under a
 * foreign GetMessage loop, delayed task order and the shared message-only pump window class. The
 * last tests drive the completion-port pump with an overlapped file read and with posts from
 * another thread.
 */
#include "base/win_message_pump.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "base/message_loop.h"
#include "base/message_loop_proxy.h"
#include "gtest/gtest.h"
#include "tests/base/task_test_support.h"

namespace nbase {
namespace {

using nbase_test::Event;
using nbase_test::Reaper;

// ---- Counting the wake-ups that reach the pump window ----

HWND g_pump_window = nullptr;
// Bumped by the hook on the loop thread and read by the test body between runs.
std::atomic<int> g_wake_ups{0};

// WH_GETMESSAGE sees every message taken from the queue, also by PeekMessageW.
LRESULT CALLBACK CountWakeUps(int code, WPARAM wparam, LPARAM lparam) {
  // For WH_GETMESSAGE, wparam is PM_REMOVE or PM_NOREMOVE. Peeks that leave the message in the
  // queue are not counted, so each wake-up message is counted once.
  const MSG* message = reinterpret_cast<const MSG*>(lparam);
  if (code == HC_ACTION && wparam == PM_REMOVE && message->hwnd == g_pump_window &&
      message->message == WinUIMessagePump::kWakeUpMessage) {
    ++g_wake_ups;
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

class WakeUpCountTest : public testing::Test {
 protected:
  void SetUp() override {
    g_pump_window = loop_.ui_pump()->window();
    ASSERT_NE(nullptr, g_pump_window);
    // A thread hook on the test thread, which is the thread of loop_.
    hook_ = SetWindowsHookExW(WH_GETMESSAGE, &CountWakeUps, nullptr, GetCurrentThreadId());
    ASSERT_NE(nullptr, hook_);
  }
  void TearDown() override { UnhookWindowsHookEx(hook_); }

  // Runs |poster| on |count| threads at once, from inside a task of the UI loop: the loop
  // cannot take any message while they post. Returns the wake-ups caused by the posters.
  int WakeUpsCausedBy(int count, LPTHREAD_START_ROUTINE poster, void* param) {
    // before is read inside the task, so the wake-up caused by posting this task itself is not
    // counted.
    int before = -1;
    loop_.PostTask([&] {
      before = g_wake_ups;
      std::vector<HANDLE> threads;
      for (int i = 0; i < count; ++i) {
        threads.push_back(CreateThread(nullptr, 0, poster, param, 0, nullptr));
      }
      // Posters wait on start_ so that they all post at the same time.
      start_.Signal();
      // The task blocks until every poster exits, so the loop takes no message meanwhile. Any
      // extra wake-ups pile up in the queue and are counted when RunUntilIdle drains them.
      WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, 20000);
      for (HANDLE thread : threads) CloseHandle(thread);
    });
    loop_.RunUntilIdle();
    return g_wake_ups - before;
  }

  UIMessageLoop loop_;
  HHOOK hook_ = nullptr;
  Event start_;
};

struct PosterParams {
  Event* start;
  MessageLoopProxy* proxy;
  WinUIMessagePump* pump;
  std::atomic<int>* runs;
};

DWORD WINAPI PostMany(void* param) {
  auto* p = static_cast<PosterParams*>(param);
  p->start->Wait();
  for (int i = 0; i < 200; ++i) p->proxy->PostTask([runs = p->runs] { ++*runs; });
  return 0;
}

DWORD WINAPI WakeUpMany(void* param) {
  auto* p = static_cast<PosterParams*>(param);
  p->start->Wait();
  for (int i = 0; i < 200; ++i) p->pump->WakeUp();
  return 0;
}

TEST_F(WakeUpCountTest, ManyConcurrentPostersCauseOneWakeUpMessage) {
  Reaper reaper;
  std::atomic<int> runs{0};
  PosterParams params{&start_, loop_.message_loop_proxy().get(), loop_.ui_pump(), &runs};
  // 8 threads times 200 posts is 1600 tasks. All of them must run, yet only one wake-up message
  // may be counted.
  EXPECT_EQ(1, WakeUpsCausedBy(8, &PostMany, &params));
  EXPECT_EQ(8 * 200, runs.load());
}

TEST_F(WakeUpCountTest, ConcurrentWakeUpsLeaveOneMessageInTheQueue) {
  Reaper reaper;
  // WakeUpMany uses only the pump, so proxy and runs stay null.
  PosterParams params{&start_, nullptr, loop_.ui_pump(), nullptr};
  EXPECT_EQ(1, WakeUpsCausedBy(8, &WakeUpMany, &params));
  // Once it has been taken, the next post wakes the pump again.
  bool ran = false;
  int before = g_wake_ups;
  // Shows that taking the single wake-up message cleared the pending state, so a new post wakes
  // the pump again.
  loop_.message_loop_proxy()->PostTask([&ran] { ran = true; });
  loop_.RunUntilIdle();
  EXPECT_TRUE(ran);
  EXPECT_EQ(1, g_wake_ups - before);
}

// ---- WM_QUIT ----

TEST(WinUIMessagePumpTest, QuitMessageEndsTheRunAndIsPostedAgain) {
  Reaper reaper;
  UIMessageLoop loop;
  std::vector<std::string> log;
  loop.PostTask([&] {
    loop.PostTask([&] {
      log.push_back("quit posted");
      // Exit code 7 is read back from the WM_QUIT found in the queue at the end.
      PostQuitMessage(7);
    });
    loop.Run();  // nested: ends on the quit message
    log.push_back("nested run ended");
  });
  loop.Run();  // the outer run sees the quit message again
  log.push_back("outer run ended");
  std::vector<std::string> expected = {"quit posted", "nested run ended", "outer run ended"};
  EXPECT_EQ(expected, log);
  MSG message;
  // After both runs, one WM_QUIT is still queued. Removing it here keeps it from ending a later
  // loop on this thread.
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(7u, message.wParam);
}

// ---- Message filter hooks ----

std::vector<UINT> g_window_log;
std::vector<UINT> g_filter_log;
// Private WM_APP range messages; LoggingWindowProc logs everything at or above WM_APP.
const UINT kConsumedMessage = WM_APP + 1;
const UINT kPlainMessage = WM_APP + 2;
const UINT kStopMessage = WM_APP + 3;

LRESULT CALLBACK LoggingWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_KEYDOWN || message == WM_CHAR || message >= WM_APP) {
    // Keys are logged as message * 1000 + wparam. WM_KEYDOWN (256) for 'B' (66) gives 256066, and
    // WM_CHAR (258) for 'b' (98) gives 258098.
    g_window_log.push_back(message == WM_KEYDOWN || message == WM_CHAR
                               ? message * 1000 + static_cast<UINT>(wparam)
                               : message);
  }
  // Lets a posted message end the Run of the loop on this thread.
  if (message == kStopMessage) MessageLoop::current()->Quit();
  return DefWindowProcW(window, message, wparam, lparam);
}

// Consumes the pump's filter calls for kConsumedMessage and for the key 'A'.
LRESULT CALLBACK ConsumingFilter(int code, WPARAM wparam, LPARAM lparam) {
  const MSG* message = reinterpret_cast<const MSG*>(lparam);
  // Only calls the pump makes with its own filter code are logged or consumed. Others are passed
  // down the chain.
  if (code == WinUIMessagePump::kMessageFilterCode) {
    g_filter_log.push_back(message->message);
    // A non-zero return tells the pump that the hook handled the message.
    if (message->message == kConsumedMessage) return 1;
    if (message->message == WM_KEYDOWN && message->wParam == 'A') return 1;
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

HWND CreateTestWindow(const wchar_t* class_name, WNDPROC window_proc, HWND parent) {
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = class_name;
  // A second registration of the same class name fails, but CreateWindowExW still finds the class
  // registered earlier.
  RegisterClassExW(&window_class);
  return CreateWindowExW(0, class_name, L"", 0, 0, 0, 100, 100, parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

HWND CreateLoggingWindow() {
  return CreateTestWindow(L"NbasePumpTestWindow", &LoggingWindowProc, nullptr);
}

// Repeat count 1 in bits 0–15 and the scan code in bits 16–23, as TranslateMessage expects for a
// key message.
LPARAM KeyLParam(UINT key) { return 1 | (MapVirtualKeyW(key, MAPVK_VK_TO_VSC) << 16); }

TEST(WinUIMessagePumpTest, MessageConsumedByAFilterHookIsNeitherTranslatedNorDispatched) {
  Reaper reaper;
  UIMessageLoop loop;
  HWND window = CreateLoggingWindow();
  ASSERT_NE(nullptr, window);
  HHOOK hook = SetWindowsHookExW(WH_MSGFILTER, &ConsumingFilter, nullptr, GetCurrentThreadId());
  ASSERT_NE(nullptr, hook);

  PostMessageW(window, WM_KEYDOWN, 'A', KeyLParam('A'));
  PostMessageW(window, kConsumedMessage, 0, 0);
  PostMessageW(window, WM_KEYDOWN, 'B', KeyLParam('B'));
  PostMessageW(window, kPlainMessage, 0, 0);
  // Posted last, so the run ends only after the earlier messages went through the pump.
  PostMessageW(window, kStopMessage, 0, 0);
  loop.Run();
  UnhookWindowsHookEx(hook);
  DestroyWindow(window);

  // The hook was asked about every message (the character that TranslateMessage posts for 'B'
  // is queued behind the messages posted earlier, hence sorted comparisons).
  std::vector<UINT> asked = {WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, kConsumedMessage, kPlainMessage,
                             kStopMessage};
  // Sorting makes the check independent of where the WM_CHAR for 'B' lands in the queue.
  std::sort(g_filter_log.begin(), g_filter_log.end());
  EXPECT_EQ(asked, g_filter_log);
  // The key 'B' was translated (WM_CHAR 'b') and dispatched; 'A' and kConsumedMessage never
  // reached the window and 'A' produced no character.
  std::vector<UINT> dispatched = {kPlainMessage, kStopMessage, WM_KEYDOWN * 1000 + 'B',
                                  WM_CHAR * 1000 + 'b'};
  std::sort(dispatched.begin(), dispatched.end());
  std::sort(g_window_log.begin(), g_window_log.end());
  EXPECT_EQ(dispatched, g_window_log);
}

// ---- Dispatcher ----

class StopAtMessage : public MessageDispatcher {
 public:
  bool Dispatch(const MSG& message) override {
    seen.push_back(message.message);
    // Returning false for kStopMessage is what ends RunWithDispatcher.
    return message.message != kStopMessage;
  }
  std::vector<UINT> seen;
};

TEST(WinUIMessagePumpTest, DispatcherTakesOverMessagesAndEndsTheRunWithFalse) {
  Reaper reaper;
  UIMessageLoop loop;
  HWND window = CreateLoggingWindow();
  ASSERT_NE(nullptr, window);
  // The log is global and also written by the filter test.
  g_window_log.clear();
  StopAtMessage dispatcher;
  bool task_ran = false;
  loop.PostTask([&] {
    task_ran = true;
    PostMessageW(window, kPlainMessage, 0, 0);
    PostMessageW(window, kStopMessage, 0, 0);
  });
  loop.RunWithDispatcher(&dispatcher);
  DestroyWindow(window);
  EXPECT_TRUE(task_ran);
  std::vector<UINT> seen = {kPlainMessage, kStopMessage};
  EXPECT_EQ(seen, dispatcher.seen);
  EXPECT_TRUE(g_window_log.empty());  // nothing was dispatched behind the dispatcher's back
}

// ---- Tasks under someone else's message loop ----

// A window message handler that runs its own GetMessage loop (as a modal dialog does) until a
// task posted before it entered the loop has run.
std::atomic<bool> g_modal_done{false};
// On kPlainMessage it spins its own GetMessage loop. The pump window's wake-up and timer messages
// are dispatched from there too, so tasks keep running.
LRESULT CALLBACK ModalWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kPlainMessage) {
    MSG msg;
    // The flag is checked after each dispatched message, so the loop ends right after the message
    // that ran the delayed task.
    while (!g_modal_done && GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Ends loop.Run once the modal loop has returned.
    MessageLoop::current()->Quit();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

TEST(WinUIMessagePumpTest, TasksKeepRunningUnderAModalLoopOfAWindow) {
  Reaper reaper;
  UIMessageLoop loop;
  // The HWND_MESSAGE parent makes it a message-only window.
  HWND window = CreateTestWindow(L"NbaseModalTestWindow", &ModalWindowProc, HWND_MESSAGE);
  ASSERT_NE(nullptr, window);
  std::string order;
  // Queued ahead of the wake-up for the tasks below, so both tasks run only from inside the modal
  // loop.
  PostMessageW(window, kPlainMessage, 0, 0);
  // Both go through the pump window's procedure: the wake-up and the delayed-work timer.
  loop.PostDelayedTask([&order] {
    order += 'd';
    g_modal_done = true;
  }, TimeDelta::FromMilliseconds(30));
  loop.PostTask([&order] { order += 'i'; });
  loop.Run();
  DestroyWindow(window);
  // The immediate task runs first, then the delayed task after 30 ms ends the modal loop.
  EXPECT_EQ("id", order);
}

TEST(WinUIMessagePumpTest, DelayedTasksRunInOrderAndNotEarly) {
  Reaper reaper;
  UIMessageLoop loop;
  std::string order;
  std::vector<TimeDelta> lateness;
  // Posted out of due order, so they must run sorted by due time. Every lateness must be zero or
  // more, meaning no task ran early.
  for (int ms : {40, 1, 20}) {
    MonoTime due = MonoTime::Now() + TimeDelta::FromMilliseconds(ms);
    loop.PostDelayedTask([&, due, ms] {
      lateness.push_back(MonoTime::Now() - due);
      order += std::to_string(ms) + ",";
      // 40 ms is the last due time, so quitting here leaves no task unrun.
      if (ms == 40) loop.Quit();
    }, TimeDelta::FromMilliseconds(ms));
  }
  loop.Run();
  EXPECT_EQ("1,20,40,", order);
  for (TimeDelta late : lateness) EXPECT_GE(late, TimeDelta());
}

struct SecondPumpParams {
  Event created;
  Event release;
  std::atomic<bool> ok{false};
};

DWORD WINAPI RunSecondPump(void* param) {
  auto* p = static_cast<SecondPumpParams*>(param);
  UIMessageLoop loop;
  // This second loop lives on its own thread until release is signaled, so the window class stays
  // in use while this thread's loops come and go.
  p->ok = loop.ui_pump()->window() != nullptr;
  p->created.Signal();
  p->release.Wait();
  return 0;
}

TEST(WinUIMessagePumpTest, PumpWindowIsAMessageOnlyWindowOfASharedClass) {
  Reaper reaper;
  SecondPumpParams params;
  HANDLE thread = CreateThread(nullptr, 0, &RunSecondPump, &params, 0, nullptr);
  ASSERT_TRUE(params.created.Wait());
  EXPECT_TRUE(params.ok);
  for (int i = 0; i < 2; ++i) {  // the class outlives this thread's pump: the other still uses it
    UIMessageLoop loop;
    HWND window = loop.ui_pump()->window();
    ASSERT_NE(nullptr, window);
    wchar_t class_name[64] = {};
    GetClassNameW(window, class_name, 64);
    EXPECT_STREQ(L"NexoraMessagePumpWindow", class_name);
    // Message-only windows are found only under HWND_MESSAGE.
    HWND found = nullptr;
    // Walks the message-only windows of the class, starting after the previous match, until it
    // finds this loop's window or runs out (nullptr).
    do {
      found = FindWindowExW(HWND_MESSAGE, found, L"NexoraMessagePumpWindow", nullptr);
    } while (found && found != window);
    EXPECT_EQ(window, found);
    bool ran = false;
    loop.PostTask([&ran] { ran = true; });
    loop.RunUntilIdle();
    EXPECT_TRUE(ran);
  }
  params.release.Signal();
  WaitForSingleObject(thread, 20000);
  CloseHandle(thread);
}

// ---- Completion-port pump ----

class ReadHandler : public WinIOMessagePump::IOHandler {
 public:
  // Records where and how the read completed, then ends the loop's Run.
  void IoCompleted(WinIOMessagePump::IOContext* context, DWORD bytes, DWORD error) override {
    completed_on = GetCurrentThreadId();
    this->context = context;
    this->bytes = bytes;
    this->error = error;
    MessageLoop::current()->Quit();
  }
  DWORD completed_on = 0;
  WinIOMessagePump::IOContext* context = nullptr;
  DWORD bytes = 0;
  // Starts at 1 so that a handler that was never called cannot pass the check for 0.
  DWORD error = 1;
};

TEST(WinIOMessagePumpTest, OverlappedReadCompletesOnTheLoopThread) {
  Reaper reaper;
  wchar_t dir[MAX_PATH], path[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  GetTempFileNameW(dir, L"nio", 0, path);
  HANDLE writer = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, writer);
  char data[4096];
  // Each byte holds its index truncated to char, so memcmp notices bytes out of place.
  for (size_t i = 0; i < sizeof(data); ++i) data[i] = static_cast<char>(i);
  DWORD written = 0;
  WriteFile(writer, data, sizeof(data), &written, nullptr);
  CloseHandle(writer);

  IOMessageLoop loop;
  ReadHandler handler;
  // FILE_FLAG_OVERLAPPED is needed for the asynchronous ReadFile whose completion reaches the
  // port.
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OVERLAPPED, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  ASSERT_TRUE(loop.io_pump()->RegisterIOHandler(file, &handler));
  // Zeroed, so the read starts at offset 0. It stays on this stack until Run returns, and the
  // handler gets its address back.
  WinIOMessagePump::IOContext context = {};
  context.handler = &handler;
  // Twice the file size, so the read ends at end of file with 4096 bytes.
  char buffer[8192] = {};
  bool task_ran = false;
  loop.PostTask([&] {
    task_ran = true;
    // For an overlapped read the byte count comes through the completion, hence nullptr here.
    BOOL done = ReadFile(file, buffer, sizeof(buffer), nullptr, &context.overlapped);
    EXPECT_TRUE(done || GetLastError() == ERROR_IO_PENDING);
  });
  loop.Run();
  CloseHandle(file);
  DeleteFileW(path);
  EXPECT_TRUE(task_ran);
  EXPECT_EQ(GetCurrentThreadId(), handler.completed_on);
  EXPECT_EQ(&context, handler.context);
  EXPECT_EQ(sizeof(data), handler.bytes);
  EXPECT_EQ(0u, handler.error);
  EXPECT_EQ(0, memcmp(data, buffer, sizeof(data)));
}

struct PortPosterParams {
  MessageLoopProxy* proxy;
  std::atomic<int>* runs;
};

DWORD WINAPI PostToPort(void* param) {
  auto* p = static_cast<PortPosterParams*>(param);
  for (int i = 0; i < 100; ++i) {
    p->proxy->PostTask([runs = p->runs] { ++*runs; });
    // Pausing after every tenth post makes the loop go idle between batches, so later posts have
    // to wake the port again.
    if (i % 10 == 0) Sleep(1);
  }
  // Posted after all 100 tasks from the same thread, with a 20 ms delay. It ends the loop's Run on
  // the loop thread.
  p->proxy->PostDelayedTask([] { MessageLoop::current()->Quit(); },
                            TimeDelta::FromMilliseconds(20));
  return 0;
}

TEST(WinIOMessagePumpTest, TasksFromOtherThreadsWakeThePort) {
  Reaper reaper;
  IOMessageLoop loop;
  std::shared_ptr<MessageLoopProxy> proxy = loop.message_loop_proxy();
  std::atomic<int> runs{0};
  PortPosterParams params{proxy.get(), &runs};
  HANDLE thread = CreateThread(nullptr, 0, &PostToPort, &params, 0, nullptr);
  loop.Run();
  // The poster is joined only after Run returns.
  WaitForSingleObject(thread, 20000);
  CloseHandle(thread);
  EXPECT_EQ(100, runs.load());
}

}  // namespace
}  // namespace nbase

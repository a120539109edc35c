// Test build of the installer: the real program plus a probe that end-to-end tests talk to
// through files. A test writes one command into DIR\command (DIR from KESTROVA_PROBE_DIR); the
// probe runs it on the UI thread and answers in DIR\reply, then deletes the command file.
//   tree [main|msgbox]   the window's named controls as JSON (visibility, text, rect, ...)
//   call OPERATION       one of the main window's page operations, e.g. "call ShowInstalled",
//                        or "call ForgetInstallDir" (an empty install folder)
//   msgbox JSON          shows the message box over the main window: {"content": .., "title":
//                        .., "yes": .., "no": ..}; its answers are kept for "answers"
//   answers              the answers so far, with what the callback saw when it ran
//   exit                 ends the program at once with exit code 0
// With KESTROVA_PROBE_TIMING=LOG it logs the moments of its start for the first-window
// benchmark instead and ends when the window is fully shown. With KESTROVA_PROBE_IDLE=LOG it
// counts what happens while the first page sits idle (KESTROVA_PROBE_IDLE_SECONDS, default 30)
// for the idle benchmark, writes the figures to LOG and ends. With KESTROVA_PROBE_REPAINT=LOG it
// times full repaints of the first page for the repaint benchmark (probe_repaint.h).
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "app/installer_main.h"
#include "app/main_window.h"
#include "app/msg_box.h"
#include "base/thread_registry.h"
#include "report/thread_ids.h"
#include "tests/app/probe_idle.h"
#include "tests/app/probe_json.h"
#include "tests/app/probe_repaint.h"
#include "tests/app/probe_timing.h"
#include "ui/core/global_manager.h"

namespace {

std::wstring g_dir;
std::string g_answers = "[";
bool g_inside_show = false;
std::atomic<bool> g_answered{false};

template <typename T>
T* FindWindowOf() {
  for (ui::Window* window : ui::GlobalManager::GetWindowList()) {
    if (auto* found = dynamic_cast<T*>(window)) return found;
  }
  return nullptr;
}

void ShowProbeMsgBox(const std::string& json) {
  CMainWindow* main = FindWindowOf<CMainWindow>();
  if (main == nullptr) return;
  HWND owner = main->GetHWND();
  auto callback = main->BindWeak([owner](MsgBoxRet answer) {
    if (g_answers.size() > 1) g_answers += ",";
    g_answers += "{\"answer\":" + std::to_string(answer) +
                 ",\"inside_show\":" + (g_inside_show ? "true" : "false") +
                 ",\"owner_enabled\":" + (IsWindowEnabled(owner) ? "true" : "false") + "}";
  });
  g_inside_show = true;
  MsgBox::Show(owner, callback, probe::JsonField(json, "content"), false,
               probe::JsonField(json, "title"), false, probe::JsonField(json, "yes"), false,
               probe::JsonField(json, "no"), false);
  g_inside_show = false;
}

bool CallOperation(const std::string& name) {
  CMainWindow* main = FindWindowOf<CMainWindow>();
  if (main == nullptr) return false;
  if (name == "BeginInstall") return main->BeginInstall();
  if (name == "Reinstall") return main->Reinstall();
  if (name == "ShowExitPage") return main->ShowExitPage();
  // The result pages' page switches only: no report or registry value comes of them.
  if (name == "ShowInstalled") main->ShowInstalledPage();
  else if (name == "ShowDownloadFailed") main->ShowDownloadFailed(L"Download =x1");
  else if (name == "ShowInstallFailed") main->ShowInstallFailedPage();
  else if (name == "ToggleCustomizeBar") main->ToggleCustomizeBar();
  // As on a system that names no Program Files folder.
  else if (name == "ForgetInstallDir") main->SetInstallDir(L"");
  else return false;
  return true;
}

std::string Execute(const std::string& command) {
  std::string verb = command.substr(0, command.find(' '));
  std::string argument = command.size() > verb.size() ? command.substr(verb.size() + 1) : "";
  if (verb == "tree") {
    ui::Window* window = nullptr;
    if (argument == "msgbox") window = FindWindowOf<MsgBox>();
    else window = FindWindowOf<CMainWindow>();
    return window != nullptr ? probe::DescribeWindow(*window) : "null";
  }
  if (verb == "call") return CallOperation(argument) ? "true" : "false";
  if (verb == "msgbox") {
    ShowProbeMsgBox(argument);
    return "true";
  }
  if (verb == "answers") return g_answers + "]";
  if (verb == "exit") {
    // Ends the program the way closing its window does.
    probe::WriteFileAtomically(g_dir + L"\\reply", "true");
    TerminateProcess(GetCurrentProcess(), 0);
  }
  return "\"unknown command\"";
}

// Runs on the UI thread: answers one command and removes it, so the next can come.
void AnswerCommand(const std::string& command) {
  // The command goes first: once the reply is there the test may already write the next one.
  DeleteFileW((g_dir + L"\\command").c_str());
  probe::WriteFileAtomically(g_dir + L"\\reply", Execute(command));
  g_answered = true;
}

// Polls for commands and hands each to the UI thread once the thread is registered.
void PollCommands() {
  for (;;) {
    Sleep(50);
    std::string command;
    if (!probe::ReadWholeFile(g_dir + L"\\command", &command) || command.empty()) continue;
    while (!command.empty() && (command.back() == '\n' || command.back() == '\r')) {
      command.pop_back();
    }
    g_answered = false;
    if (!nbase::ThreadRegistry::PostTask(kThreadUi, [command] { AnswerCommand(command); })) {
      continue;  // the UI thread is not up yet: try again on the next round
    }
    // Wait until the UI thread answered, so the command is not posted twice.
    while (!g_answered) Sleep(10);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR command_line, int) {
  wchar_t timing_log[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"KESTROVA_PROBE_TIMING", timing_log, MAX_PATH) > 0 &&
      !probe::StartTiming(timing_log)) {
    return 3;
  }
  wchar_t idle_log[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"KESTROVA_PROBE_IDLE", idle_log, MAX_PATH) > 0) {
    wchar_t seconds[16] = L"30";
    GetEnvironmentVariableW(L"KESTROVA_PROBE_IDLE_SECONDS", seconds, 16);
    if (!probe::StartIdleCount(idle_log, _wtoi(seconds), 2000)) return 3;
  }
  wchar_t repaint_log[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"KESTROVA_PROBE_REPAINT", repaint_log, MAX_PATH) > 0) {
    wchar_t frames[16] = L"200";
    GetEnvironmentVariableW(L"KESTROVA_PROBE_REPAINT_FRAMES", frames, 16);
    if (!probe::StartRepaintTiming(repaint_log, std::wstring(repaint_log) + L".pixels",
                                   _wtoi(frames))) {
      return 3;
    }
  }
  wchar_t dir[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"KESTROVA_PROBE_DIR", dir, MAX_PATH) > 0) {
    g_dir = dir;
    std::thread(PollCommands).detach();
  }
  return RunInstaller(command_line);
}

// A skinned, layered, shadowed test window run on the real UI loop, for tests that drive it
// through the display (xdotool) and check it in screenshots, and for the first-window benchmark.
//
//   skin_window_app.exe RESOURCE_FOLDER LOG_FILE [--quit-when-shown]
//
// RESOURCE_FOLDER holds global.xml, the skin folder "skin_window" and the shared images. The
// program appends one line per thing a test wants to know to LOG_FILE (UTF-8):
//   main|started|building|built|created|painting …
//                                moments of the start: entry point, framework started, control
//                                tree building (WM_CREATE) and built, window created, first
//                                WM_PAINT (time since process creation, peak working set)
//   painted … / shown …          the first UpdateLayeredWindow, the first one fully opaque
//   window L T R B               window rectangle when shown, and after each move
//   control NAME L T R B         client rectangles of the named controls, when shown
//   size TYPE CX CY              WM_SIZE
//   nc_dblclk                    a double click reached the non-client area
//   click|focus|return|tab NAME  control events
//   keydown|keyup NAME VK        key events as the controls receive them
//   text NAME "JSON string"      the text of an edit field when shown and after each change
// With --quit-when-shown the window closes itself once it is shown (the benchmark's run).

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/framework_thread.h"
#include "base/message_loop.h"
#include "base/string_util.h"
#include "base/system_library.h"
#include "bench/ui/core/first_paint.h"
#include "ui/control/control.h"
#include "ui/control/rich_edit.h"
#include "ui/core/global_manager.h"
#include "ui/core/window_impl_base.h"

namespace {

const wchar_t* const kEditNames[] = {L"path", L"notes", L"chat"};
const wchar_t* const kButtonNames[] = {L"capbtn", L"okbtn"};

// Appends lines to the log file; each line is written at once so a test sees it while the
// program still runs.
class EventLog {
 public:
  explicit EventLog(const std::wstring& path)
      : file_(::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~EventLog() {
    if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
  }
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  void Write(const std::string& line) {
    if (file_ == INVALID_HANDLE_VALUE) return;
    std::string text = line + "\n";
    DWORD written = 0;
    ::WriteFile(file_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
  void Write(const char* what, const std::wstring& name, const std::string& rest = "") {
    Write(std::string(what) + " " + nbase::WideToUtf8(name) + (rest.empty() ? "" : " " + rest));
  }

 private:
  HANDLE file_;
};

std::string RectText(const RECT& rect) {
  char text[64];
  std::snprintf(text, sizeof(text), "%ld %ld %ld %ld", rect.left, rect.top, rect.right,
                rect.bottom);
  return text;
}

// The text as a JSON string literal, so line breaks and other control characters stay on one
// log line and the reader gets the exact characters back.
std::string JsonString(const std::wstring& text) {
  std::string utf8 = nbase::WideToUtf8(text);
  std::string out = "\"";
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

class SkinTestWindow : public ui::WindowImplBase {
 public:
  SkinTestWindow(EventLog* log, bool quit_when_shown)
      : log_(log), quit_when_shown_(quit_when_shown) {}

  std::wstring WindowClassName() const override { return L"KestrovaSkinTestWindow"; }
  std::wstring SkinFolder() override { return L"skin_window"; }
  std::wstring SkinFile() override { return L"window.xml"; }

  void OnWindowInit() override {
    log_->Write(bench::StartMomentLine("built"));
    for (const wchar_t* name : kButtonNames) {
      if (ui::Control* button = FindControl(std::wstring(name))) {
        button->AttachEvent(ui::kEventClick, Logger("click"));
      }
    }
    for (const wchar_t* name : kEditNames) {
      if (ui::Control* edit = FindControl(std::wstring(name))) AttachEditHandlers(edit);
    }
  }

  LRESULT OnDestroy(UINT, WPARAM, LPARAM, bool* handled) override {
    ::PostQuitMessage(0);
    *handled = false;
    return 0;
  }

  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_NCLBUTTONDBLCLK) log_->Write("nc_dblclk");
    if (message == WM_CREATE) log_->Write(bench::StartMomentLine("building"));
    if (message == WM_PAINT && !painted_) log_->Write(bench::StartMomentLine("painting"));
    LRESULT result = WindowImplBase::HandleMessage(message, wparam, lparam);
    switch (message) {
      case WM_PAINT:
        AfterPaint();
        break;
      case WM_MOVE:
        if (shown_) log_->Write("window " + RectText(WindowRect()));
        break;
      case WM_SIZE: {
        char text[64];
        std::snprintf(text, sizeof(text), "size %u %u %u", static_cast<unsigned>(wparam),
                      LOWORD(lparam), HIWORD(lparam));
        log_->Write(text);
        break;
      }
      default:
        break;
    }
    return result;
  }

 private:
  ui::EventHandler Logger(const char* what) {
    return [this, what](ui::EventArgs* args) {
      log_->Write(what, args->sender->GetName());
      return true;
    };
  }

  void AttachEditHandlers(ui::Control* edit) {
    edit->AttachEvent(ui::kEventSetFocus, Logger("focus"));
    edit->AttachEvent(ui::kEventReturn, Logger("return"));
    edit->AttachEvent(ui::kEventTextChange, [this](ui::EventArgs* args) {
      auto* sender = static_cast<ui::RichEdit*>(args->sender);
      log_->Write("text", sender->GetName(), JsonString(sender->GetText()));
      return true;
    });
    for (ui::EventType type : {ui::kEventKeyDown, ui::kEventKeyUp}) {
      edit->AttachEvent(type, [this, type](ui::EventArgs* args) {
        log_->Write(type == ui::kEventKeyDown ? "keydown" : "keyup", args->sender->GetName(),
                    std::to_string(static_cast<int>(args->key)));
        return true;
      });
    }
    // Tab moves on to the next field while the key is still down, so its release reaches the
    // window after the focus has moved.
    edit->AttachEvent(ui::kEventTab, [this](ui::EventArgs* args) {
      log_->Write("tab", args->sender->GetName());
      FocusNextEdit(args->sender->GetName());
      return true;
    });
  }

  void FocusNextEdit(const std::wstring& current) {
    const size_t count = sizeof(kEditNames) / sizeof(kEditNames[0]);
    for (size_t i = 0; i < count; ++i) {
      if (current != kEditNames[i]) continue;
      if (ui::Control* next = FindControl(std::wstring(kEditNames[(i + 1) % count]))) {
        next->SetFocus();
      }
      return;
    }
  }

  RECT WindowRect() const {
    RECT rect = {};
    ::GetWindowRect(hwnd_, &rect);
    return rect;
  }

  // The first paint pushes the first frame to the screen; the window counts as shown once a
  // frame went out fully opaque (after the fade-in, where there is one).
  void AfterPaint() {
    if (first_layout_ || shown_) return;
    if (!painted_) {
      painted_ = true;
      log_->Write(bench::StartMomentLine("painted"));
    }
    if (GetWindowAlpha() != 255) return;
    shown_ = true;
    log_->Write(bench::StartMomentLine("shown"));
    log_->Write("window " + RectText(WindowRect()));
    for (const wchar_t* name : kEditNames) {
      LogControl(name);
      auto* edit = static_cast<ui::RichEdit*>(FindControl(std::wstring(name)));
      if (edit != nullptr) log_->Write("text", name, JsonString(edit->GetText()));
    }
    for (const wchar_t* name : kButtonNames) LogControl(name);
    LogControl(L"title");
    if (quit_when_shown_) ::PostMessageW(hwnd_, WM_CLOSE, 0, 0);
  }

  void LogControl(const wchar_t* name) {
    if (ui::Control* control = FindControl(std::wstring(name))) {
      log_->Write("control", name, RectText(control->GetPos()));
    }
  }

  EventLog* log_;
  bool quit_when_shown_;
  bool painted_ = false;
  bool shown_ = false;
};

// The program's UI thread: starts the framework on the resource folder and opens the window.
class AppThread : public nbase::FrameworkThread {
 public:
  AppThread(std::wstring resource_folder, EventLog* log, bool quit_when_shown)
      : nbase::FrameworkThread("AppThread"),
        resource_folder_(std::move(resource_folder)),
        log_(log),
        quit_when_shown_(quit_when_shown) {}
  ~AppThread() override = default;

 protected:
  void Init() override {
    ui::GlobalManager::Startup(resource_folder_, nullptr, L"", L"");
    log_->Write(bench::StartMomentLine("started"));
    auto* window = new SkinTestWindow(log_, quit_when_shown_);  // deletes itself when closed
    DWORD style = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    if (window->Create(nullptr, L"Kestrova skin window test", style, 0) == nullptr) {
      log_->Write("error the window could not be created");
      delete window;
      ::PostQuitMessage(1);
      return;
    }
    log_->Write(bench::StartMomentLine("created"));
    window->CenterOnOwner();
    window->ShowWindow(true, true);
  }
  void Cleanup() override { ui::GlobalManager::Shutdown(); }

 private:
  std::wstring resource_folder_;
  EventLog* log_;
  bool quit_when_shown_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  nbase::RestrictLibrarySearchToSystem();
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 3) return 2;
  std::wstring folder = argv[1];
  if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  EventLog log(argv[2]);
  log.Write(bench::StartMomentLine("main"));
  bool quit_when_shown = argc > 3 && std::wstring(argv[3]) == L"--quit-when-shown";
  ::LocalFree(argv);
  AppThread thread(folder, &log, quit_when_shown);
  thread.RunOnCurrentThread(nbase::MessageLoop::kTypeUI);
  return 0;
}

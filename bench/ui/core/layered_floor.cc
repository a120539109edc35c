// The floor of the first-window benchmark: the least a program can do to put a layered window of
// the skinned test window's size on the screen with text in it. One window class, one 32-bit
// surface, one line of text drawn with GDI+, one UpdateLayeredWindow; no framework.
//
//   layered_floor.exe LOG_FILE [STAY_SECONDS]
//
// Appends the same "main", "painted" and "shown" lines as the skinned test window to LOG_FILE,
// then closes, or, with STAY_SECONDS, sits idle in its message loop that long first (the idle
// benchmark's floor).

#include <windows.h>
#include <gdiplus.h>
#include <shellapi.h>

#include <string>

#include "base/system_library.h"
#include "bench/ui/core/first_paint.h"

#ifdef KESTROVA_FLOOR_WITH_FRAMEWORK_IMPORTS
#include <commctrl.h>
#include <imm.h>
#include <mmsystem.h>
#include <oleauto.h>
#include <shlwapi.h>

// The variant that also imports every system library the framework imports: they are loaded
// and initialised before the entry point, and this tells that cost apart from the framework's
// own work.
void* const volatile kFrameworkImports[] = {
    reinterpret_cast<void*>(&InitCommonControlsEx), reinterpret_cast<void*>(&ImmGetContext),
    reinterpret_cast<void*>(&timeGetTime),          reinterpret_cast<void*>(&CoInitialize),
    reinterpret_cast<void*>(&SysAllocString),       reinterpret_cast<void*>(&PathFileExistsW)};
#endif

namespace {

// The skinned window's size: 600 x 400 content and a 14-pixel shadow margin on each side.
constexpr int kWidth = 628;
constexpr int kHeight = 428;

void AppendLine(const std::wstring& path, const std::string& line) {
  HANDLE file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  std::string text = line + "\n";
  DWORD written = 0;
  ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(file);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

// Draws a white panel with one line of text into a premultiplied 32-bit surface and hands it to
// the layered window.
void Paint(HWND hwnd) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  {
    Gdiplus::Graphics graphics(dc);
    Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    graphics.FillRectangle(&white, 14, 14, kWidth - 28, kHeight - 28);
    Gdiplus::FontFamily family(L"微软雅黑");
    Gdiplus::Font font(&family, 18, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    Gdiplus::SolidBrush ink(Gdiplus::Color(255, 0x33, 0x33, 0x33));
    graphics.DrawString(L"Kestrova 窗口测试", -1, &font, Gdiplus::PointF(34, 34), &ink);
  }
  RECT rect;
  ::GetWindowRect(hwnd, &rect);
  POINT origin = {rect.left, rect.top};
  POINT source = {0, 0};
  SIZE size = {kWidth, kHeight};
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::UpdateLayeredWindow(hwnd, nullptr, &origin, &size, dc, &source, 0, &blend, ULW_ALPHA);
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

}  // namespace

HWND g_closing = nullptr;
int g_stay_seconds = 0;

DWORD WINAPI CloseAfterStay(void*) {
  ::Sleep(g_stay_seconds * 1000);
  ::PostMessageW(g_closing, WM_CLOSE, 0, 0);
  return 0;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  nbase::RestrictLibrarySearchToSystem();
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 2) return 2;
  std::wstring log_path = argv[1];
  const int stay_seconds = argc >= 3 ? _wtoi(argv[2]) : 0;
  ::LocalFree(argv);
  AppendLine(log_path, bench::StartMomentLine("main"));

  ULONG_PTR gdiplus_token = 0;
  Gdiplus::GdiplusStartupInput gdiplus_input;
  Gdiplus::GdiplusStartup(&gdiplus_token, &gdiplus_input, nullptr);
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = L"KestrovaLayeredFloor";
  ::RegisterClassW(&window_class);
  int x = (::GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
  int y = (::GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
  HWND hwnd = ::CreateWindowExW(WS_EX_LAYERED, window_class.lpszClassName, L"Layered floor",
                                WS_POPUP, x, y, kWidth, kHeight, nullptr, nullptr, instance,
                                nullptr);
  ::ShowWindow(hwnd, SW_SHOWNORMAL);
  Paint(hwnd);
  AppendLine(log_path, bench::StartMomentLine("painted"));
  AppendLine(log_path, bench::StartMomentLine("shown"));
  if (stay_seconds <= 0) {
    ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
  } else {
    // A thread of its own ends the stay, so nothing in the window's thread wakes meanwhile.
    g_closing = hwnd;
    g_stay_seconds = stay_seconds;
    ::CloseHandle(::CreateThread(nullptr, 0, CloseAfterStay, nullptr, 0, nullptr));
  }

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  Gdiplus::GdiplusShutdown(gdiplus_token);
  return 0;
}

#include "tests/app/probe_timing.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "bench/ui/core/first_paint.h"
#include "tests/app/probe_imports.h"

namespace probe {
namespace {

using UpdateLayeredWindowFunction = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*,
                                                  COLORREF, BLENDFUNCTION*, DWORD);
using CreateWindowExFunction = HWND(WINAPI*)(DWORD, LPCWSTR, LPCWSTR, DWORD, int, int, int, int,
                                             HWND, HMENU, HINSTANCE, LPVOID);
UpdateLayeredWindowFunction g_original = nullptr;
CreateWindowExFunction g_original_create = nullptr;
std::wstring g_log_path;
bool g_framed = false;
bool g_painted = false;

void Log(const char* moment) {
  FILE* file = _wfopen(g_log_path.c_str(), L"a");
  if (file == nullptr) return;
  fprintf(file, "%s\n", bench::StartMomentLine(moment).c_str());
  fclose(file);
}

BOOL WINAPI TimedUpdateLayeredWindow(HWND hwnd, HDC screen, POINT* position, SIZE* size,
                                     HDC source, POINT* source_point, COLORREF key,
                                     BLENDFUNCTION* blend, DWORD flags) {
  BOOL result = g_original(hwnd, screen, position, size, source, source_point, key, blend, flags);
  int alpha = blend != nullptr ? blend->SourceConstantAlpha : 255;
  // The first frame of the fade-in is fully transparent, yet it is the one that puts the window
  // on the screen (X maps it); the first frame a user sees is the next one.
  if (!g_framed) {
    g_framed = true;
    Log("framed");
  }
  if (alpha > 0 && !g_painted) {
    g_painted = true;
    Log("painted");
  }
  if (alpha == 255) {
    Log("shown");
    ::TerminateProcess(::GetCurrentProcess(), 0);
  }
  return result;
}

// The installer window's creation: from here the skin is built (the steps before are the
// application's start-up), and when it returns the control tree exists.
HWND WINAPI TimedCreateWindowEx(DWORD ex_style, LPCWSTR class_name, LPCWSTR name, DWORD style,
                                int x, int y, int width, int height, HWND parent, HMENU menu,
                                HINSTANCE instance, LPVOID param) {
  bool main_window = !IS_INTRESOURCE(class_name) && lstrcmpW(class_name, L"MainWindow") == 0;
  if (main_window) Log("building");
  HWND hwnd = g_original_create(ex_style, class_name, name, style, x, y, width, height, parent,
                                menu, instance, param);
  if (main_window) Log("built");
  return hwnd;
}

}  // namespace

bool StartTiming(const std::wstring& log_path) {
  g_log_path = log_path;
  Log("main");
  g_original = reinterpret_cast<UpdateLayeredWindowFunction>(
      Redirect(L"user32.dll", "user32.dll", "UpdateLayeredWindow",
               reinterpret_cast<void*>(&TimedUpdateLayeredWindow)));
  g_original_create = reinterpret_cast<CreateWindowExFunction>(
      Redirect(L"user32.dll", "user32.dll", "CreateWindowExW",
               reinterpret_cast<void*>(&TimedCreateWindowEx)));
  return g_original != nullptr && g_original_create != nullptr;
}

}  // namespace probe

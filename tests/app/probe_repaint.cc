/*
 * Times full repaints by chaining them: the UpdateLayeredWindow hook sees each opaque frame and
 * records the time since RequestFrame invalidated the main window. It then posts a task to the UI
 * thread to request the next frame. The first opaque frame only starts the chain and is not timed.
 * The first timed frame's pixels are saved as well. After the requested number of timings the log
 * is written and the process ends.
 */
#include "tests/app/probe_repaint.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "app/main_window.h"
#include "base/thread_registry.h"
#include "report/thread_ids.h"
#include "tests/app/probe_imports.h"
#include "ui/core/global_manager.h"

namespace probe {
namespace {

using UpdateLayeredWindowFunction = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*,
                                                  COLORREF, BLENDFUNCTION*, DWORD);
UpdateLayeredWindowFunction g_original = nullptr;
std::wstring g_log_path;
std::wstring g_pixels_path;
int g_frames = 200;
// False until the first opaque frame, for which no start time was ever recorded.
bool g_measuring = false;
LARGE_INTEGER g_frame_start = {};
std::vector<double> g_frame_us;

double MicrosecondsSince(const LARGE_INTEGER& start) {
  LARGE_INTEGER now, frequency;
  ::QueryPerformanceCounter(&now);
  ::QueryPerformanceFrequency(&frequency);
  // Turns counter ticks into microseconds: 30,000 ticks at a 10 MHz frequency are 3000 us.
  return (now.QuadPart - start.QuadPart) * 1e6 / frequency.QuadPart;
}

// The pixels the frame pushes: the bitmap selected into the source surface.
void SavePixels(HDC source, const SIZE& size) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = size.cx;
  info.bmiHeader.biHeight = -size.cy;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  // Four bytes per pixel, so an 800 by 600 frame needs 1,920,000 bytes.
  std::vector<BYTE> pixels(static_cast<size_t>(size.cx) * size.cy * 4);
  // The bitmap selected into the source DC is the surface the frame is pushed from.
  HBITMAP bitmap = static_cast<HBITMAP>(::GetCurrentObject(source, OBJ_BITMAP));
  ::GetDIBits(source, bitmap, 0, size.cy, pixels.data(), &info, DIB_RGB_COLORS);
  FILE* file = _wfopen(g_pixels_path.c_str(), L"wb");
  if (file == nullptr) return;
  fprintf(file, "%ld %ld\n", size.cx, size.cy);
  fwrite(pixels.data(), 1, pixels.size(), file);
  fclose(file);
}

void Finish() {
  FILE* file = _wfopen(g_log_path.c_str(), L"w");
  if (file != nullptr) {
    for (double us : g_frame_us) fprintf(file, "frame_us=%.1f\n", us);
    fclose(file);
  }
  ::TerminateProcess(::GetCurrentProcess(), 0);
}

// On the UI thread: asks the installer window for a whole new frame.
void RequestFrame() {
  // Only the first CMainWindow found is invalidated, and its start time is taken just before the
  // invalidation. When there is no such window, no frame is requested and the chain stops.
  for (ui::Window* window : ui::GlobalManager::GetWindowList()) {
    if (dynamic_cast<CMainWindow*>(window) == nullptr) continue;
    RECT client;
    ::GetClientRect(window->GetHWND(), &client);
    ::QueryPerformanceCounter(&g_frame_start);
    window->Invalidate(client);
    return;
  }
}

BOOL WINAPI TimedUpdateLayeredWindow(HWND hwnd, HDC screen, POINT* position, SIZE* size,
                                     HDC source, POINT* source_point, COLORREF key,
                                     BLENDFUNCTION* blend, DWORD flags) {
  BOOL result = g_original(hwnd, screen, position, size, source, source_point, key, blend, flags);
  const bool opaque = blend == nullptr || blend->SourceConstantAlpha == 255;
  // Frames that are not opaque, such as those of the fade-in, are neither timed nor counted.
  if (!opaque) return result;
  if (g_measuring) {
    g_frame_us.push_back(MicrosecondsSince(g_frame_start));
    if (g_frame_us.size() == 1 && size != nullptr) SavePixels(source, *size);
  }
  g_measuring = true;
  // With frames = 200, the 200th timed frame ends the program instead of requesting a 201st.
  if (static_cast<int>(g_frame_us.size()) >= g_frames) {
    Finish();
  } else {
    // Posted rather than called here, so the next invalidation starts only after this
    // UpdateLayeredWindow call has returned.
    nbase::ThreadRegistry::PostTask(kThreadUi, [] { RequestFrame(); });
  }
  return result;
}

}  // namespace

bool StartRepaintTiming(const std::wstring& log_path, const std::wstring& pixels_path,
                        int frames) {
  g_log_path = log_path;
  g_pixels_path = pixels_path;
  g_frames = frames;
  g_original = reinterpret_cast<UpdateLayeredWindowFunction>(
      Redirect(L"user32.dll", "user32.dll", "UpdateLayeredWindow",
               reinterpret_cast<void*>(&TimedUpdateLayeredWindow)));
  return g_original != nullptr;
}

}  // namespace probe

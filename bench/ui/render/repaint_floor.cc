// The floor of the repaint benchmark: the least a program can do to put a given frame on the
// screen again and again as a layered window. It draws the installer's own frame (its pixels as
// the installer pushed them) with GDI+ into a 32-bit surface and pushes that with
// UpdateLayeredWindow, each frame asked for with a posted message as the installer's are.
//
//   repaint_floor.exe PIXELS LOG FRAMES
//
// PIXELS: a "width height" line, then 32-bit premultiplied BGRA, top row first. Writes one
// "frame_us=..." line per frame to LOG: from the posted request to the return of the push.

#include <windows.h>
#include <gdiplus.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr UINT kFrameRequest = WM_APP + 1;

struct Floor {
  int width = 0;
  int height = 0;
  std::vector<BYTE> pixels;
  std::unique_ptr<Gdiplus::Bitmap> image;
  HDC surface = nullptr;
  int frames = 0;
  LARGE_INTEGER requested = {};
  std::vector<double> frame_us;
} g_floor;

bool ReadPixels(const wchar_t* path) {
  FILE* file = _wfopen(path, L"rb");
  if (file == nullptr) return false;
  bool ok = fscanf(file, "%d %d", &g_floor.width, &g_floor.height) == 2 && fgetc(file) == '\n';
  g_floor.pixels.resize(static_cast<size_t>(g_floor.width) * g_floor.height * 4);
  ok = ok && fread(g_floor.pixels.data(), 1, g_floor.pixels.size(), file) == g_floor.pixels.size();
  fclose(file);
  return ok;
}

void RequestFrame(HWND hwnd) {
  ::QueryPerformanceCounter(&g_floor.requested);
  ::PostMessageW(hwnd, kFrameRequest, 0, 0);
}

void PushFrame(HWND hwnd) {
  Gdiplus::Graphics graphics(g_floor.surface);
  graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
  graphics.DrawImage(g_floor.image.get(), 0, 0, g_floor.width, g_floor.height);
  RECT window;
  ::GetWindowRect(hwnd, &window);
  POINT top_left = {window.left, window.top};
  SIZE size = {g_floor.width, g_floor.height};
  POINT source = {0, 0};
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::UpdateLayeredWindow(hwnd, nullptr, &top_left, &size, g_floor.surface, &source, 0, &blend,
                        ULW_ALPHA);
  LARGE_INTEGER now, frequency;
  ::QueryPerformanceCounter(&now);
  ::QueryPerformanceFrequency(&frequency);
  g_floor.frame_us.push_back((now.QuadPart - g_floor.requested.QuadPart) * 1e6 /
                             frequency.QuadPart);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kFrameRequest) {
    PushFrame(hwnd);
    // The first frame only shows the window; the rest are timed.
    if (static_cast<int>(g_floor.frame_us.size()) <= g_floor.frames) {
      RequestFrame(hwnd);
    } else {
      ::DestroyWindow(hwnd);
    }
    return 0;
  }
  if (message == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

HDC MakeSurface(int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = ::CreateCompatibleDC(nullptr);
  ::SelectObject(dc, bitmap);
  return dc;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 4 || !ReadPixels(argv[1])) return 2;
  const std::wstring log_path = argv[2];
  g_floor.frames = _wtoi(argv[3]);
  ::LocalFree(argv);

  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  g_floor.image.reset(new Gdiplus::Bitmap(g_floor.width, g_floor.height, g_floor.width * 4,
                                          PixelFormat32bppPARGB, g_floor.pixels.data()));
  g_floor.surface = MakeSurface(g_floor.width, g_floor.height);
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.lpszClassName = L"KestrovaRepaintFloor";
  ::RegisterClassW(&window_class);
  HWND hwnd = ::CreateWindowExW(
      WS_EX_LAYERED, window_class.lpszClassName, L"Repaint floor", WS_POPUP,
      (::GetSystemMetrics(SM_CXSCREEN) - g_floor.width) / 2,
      (::GetSystemMetrics(SM_CYSCREEN) - g_floor.height) / 2, g_floor.width, g_floor.height,
      nullptr, nullptr, instance, nullptr);
  ::ShowWindow(hwnd, SW_SHOWNORMAL);
  RequestFrame(hwnd);
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);

  FILE* log = _wfopen(log_path.c_str(), L"w");
  if (log != nullptr) {
    for (size_t i = 1; i < g_floor.frame_us.size(); ++i) {
      fprintf(log, "frame_us=%.1f\n", g_floor.frame_us[i]);
    }
    fclose(log);
  }
  g_floor.image.reset();
  Gdiplus::GdiplusShutdown(token);
  return 0;
}

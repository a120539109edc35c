// Frames per second of repainting a 600x400 off-screen surface with what the installer's
// welcome page holds (background fill, two nine-grid images, one tiled image, five lines of
// text in two fonts), against the floor of copying a prepared bitmap of the same size.
// Run under Wine: prints each figure, the ratio and the time of each part of a frame.
#include <windows.h>

#include <gdiplus.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "ui/core/global_manager.h"
#include "ui/render/bitmap.h"
#include "ui/render/render_context.h"

namespace {

// Each of the seven figures (baseline, full repaint and five parts) takes about
// kSecondsPerMeasure, so a run lasts roughly 14 s.
constexpr int kWidth = 600;
constexpr int kHeight = 400;
constexpr double kSecondsPerMeasure = 2.0;

using bench::NowSeconds;

// Calls work repeatedly for about kSecondsPerMeasure; returns calls per second.
double Rate(const std::function<void()>& work) {
  work();  // warm-up: first-use costs (font realisation, caches) are not steady state
  return bench::CallsPerSecond(kSecondsPerMeasure, work);
}

// A premultiplied 32-bit image; a rounded, shaded panel with a soft translucent edge.
std::unique_ptr<ui::GdiBitmap> MakeImage(int width, int height, bool translucent_edge,
                                         DWORD base) {
  // Every pixel is premultiplied: its colour channels are scaled by its alpha, and the top byte of
  // `base` is ignored.
  auto image = std::make_unique<ui::GdiBitmap>();
  HDC screen = ::GetDC(nullptr);
  image->Init(screen, width, height, true);
  ::ReleaseDC(nullptr, screen);
  DWORD* bits = static_cast<DWORD*>(image->GetBits());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Distance to the nearest border. With a translucent edge, the three outer rings get alpha
      // 80, 130 and 180, and everything inside is opaque.
      int edge = std::min(std::min(x, y), std::min(width - 1 - x, height - 1 - y));
      DWORD alpha = translucent_edge && edge < 3 ? 80 + edge * 50 : 255;
      // Shades from the low byte of `base`, from 200/255 at the top row toward 255/255 at the
      // bottom; for the panel, 0xFA = 250 gives 250 * 200 / 255 = 196 on row 0.
      DWORD shade = (base & 0xFF) * (200 + (y * 55) / height) / 255;
      DWORD r = ((base >> 16) & 0xFF) * alpha / 255, g = ((base >> 8) & 0xFF) * alpha / 255;
      DWORD b = shade * alpha / 255;
      bits[y * width + x] = alpha << 24 | r << 16 | g << 8 | b;
    }
  }
  return image;
}

struct Scene {
  // The three images are built once, when the Scene is constructed, so their cost never falls
  // inside a timed frame; the font indices are filled in by main.
  std::unique_ptr<ui::GdiBitmap> panel = MakeImage(100, 100, true, 0xFFF4F6FA);
  std::unique_ptr<ui::GdiBitmap> button = MakeImage(60, 40, true, 0xFF1E7BEF);
  std::unique_ptr<ui::GdiBitmap> tile = MakeImage(16, 16, false, 0xFFE8ECF2);
  int title_font = 0;
  int body_font = 0;
};

const RECT kAll = {0, 0, kWidth, kHeight};

void PaintBackground(ui::IRenderContext* context, const Scene&) {
  context->DrawColor(kAll, 0xFFFFFFFF);
}

void PaintPanel(ui::IRenderContext* context, const Scene& scene) {
  // The destination {20,60,580,300} is 560x240, the size named in kParts, drawn from the whole
  // 100x100 panel image.
  context->DrawImage(kAll, scene.panel->GetBitmap(), true, {20, 60, 580, 300}, {0, 0, 100, 100},
                     {12, 12, 12, 12});
}

void PaintButton(ui::IRenderContext* context, const Scene& scene) {
  // The button uses the same rectangle as the last text line, so its label is drawn on top of it.
  context->DrawImage(kAll, scene.button->GetBitmap(), true, {200, 320, 400, 370}, {0, 0, 60, 40},
                     {8, 8, 8, 8});
}

void PaintTiles(ui::IRenderContext* context, const Scene& scene) {
  // A 16x16 tile over a 600x48 strip means 37.5 tiles across and 3 down.
  context->DrawImage(kAll, scene.tile->GetBitmap(), false, {0, 0, 600, 48}, {0, 0, 16, 16},
                     {0, 0, 0, 0}, 255, true, true);
}

void PaintText(ui::IRenderContext* context, const Scene& scene) {
  // Static, so the strings are built once and not on every frame.
  static const std::wstring kLines[] = {
      // 欢迎使用 Kestrova
      L"\x6b22\x8fce\x4f7f\x7528 Kestrova",
      // 数据恢复越早，成功率越高
      L"\x6570\x636e\x6062\x590d\x8d8a\x65e9\xff0c\x6210\x529f\x7387\x8d8a\x9ad8",
      // 安装目录：C:\Program Files\Kestrova
      L"\x5b89\x88c5\x76ee\x5f55\xff1a" L"C:\\Program Files\\Kestrova",
      // 我已阅读并同意用户协议
      L"\x6211\x5df2\x9605\x8bfb\x5e76\x540c\x610f\x7528\x6237\x534f\x8bae",
      // 立即安装
      L"\x7acb\x5373\x5b89\x88c5",
  };
  context->DrawText({40, 80, 560, 120}, kLines[0], 0xFF333333, scene.title_font,
                    DT_SINGLELINE | DT_VCENTER);
  context->DrawText({40, 130, 560, 160}, kLines[1], 0xFF666666, scene.body_font,
                    DT_SINGLELINE | DT_VCENTER);
  context->DrawText({40, 170, 560, 200}, kLines[2], 0xFF666666, scene.body_font,
                    DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  context->DrawText({40, 260, 560, 290}, kLines[3], 0xFF999999, scene.body_font,
                    DT_SINGLELINE | DT_VCENTER);
  context->DrawText({200, 320, 400, 370}, kLines[4], 0xFFFFFFFF, scene.title_font,
                    DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

using Part = void (*)(ui::IRenderContext*, const Scene&);

struct NamedPart {
  const char* name;
  Part paint;
};

// The array order is the paint order; the background comes first so that every other part draws
// over it. The same order indexes the per-part report.
const NamedPart kParts[] = {{"background fill", PaintBackground},
                            {"nine-grid panel 560x240", PaintPanel},
                            {"nine-grid button 200x50", PaintButton},
                            {"tiled strip 600x48", PaintTiles},
                            {"five lines of text", PaintText}};

}  // namespace

int main() {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);

  Scene scene;
  // The font count is read just before each AddFont and used as the index of the font that call
  // adds.
  scene.title_font = static_cast<int>(ui::GlobalManager::GetFontCount());
  ui::GlobalManager::AddFont(L"system", 20, true, false, false);
  scene.body_font = static_cast<int>(ui::GlobalManager::GetFontCount());
  ui::GlobalManager::AddFont(L"system", 14, false, false, false);

  // `context` is the surface that is timed, and `prepared` is the separate source of the baseline
  // copy.
  ui::RenderContext_GdiPlus context;
  context.Resize(kWidth, kHeight);

  // Baseline: the prepared frame, copied whole (what a window does to show a finished frame).
  ui::RenderContext_GdiPlus prepared;
  prepared.Resize(kWidth, kHeight);
  // Painted once, outside any timing, to give the frame that the baseline copies.
  for (const NamedPart& part : kParts) part.paint(&prepared, scene);
  double blit_fps = Rate([&] {
    // GdiFlush forces batched GDI work to finish inside the timed call rather than spill into the
    // next one.
    context.BitBlt(0, 0, kWidth, kHeight, prepared.GetDC(), 0, 0, SRCCOPY);
    ::GdiFlush();
  });

  // Each repaint draws over the previous frame, which is harmless because the background fill
  // comes first.
  double paint_fps = Rate([&] {
    for (const NamedPart& part : kParts) part.paint(&context, scene);
    ::GdiFlush();
  });

  std::printf("surface %dx%d, %.0f s per figure\n", kWidth, kHeight, kSecondsPerMeasure);
  std::printf("%-28s %10.1f frames/s %9.3f ms/frame\n", "baseline: BitBlt of a frame", blit_fps,
              1000.0 / blit_fps);
  std::printf("%-28s %10.1f frames/s %9.3f ms/frame\n", "full repaint", paint_fps,
              1000.0 / paint_fps);
  // For example, 5000 copies a second against 500 repaints a second prints 10.0x.
  std::printf("ratio baseline/repaint: %.1fx\n", blit_fps / paint_fps);
  std::printf("where a repaint's time goes:\n");
  // The percentages are shares of the sum of separately timed parts, not of the full repaint.
  // Parts of 0.1, 0.2, 0.2, 0.1 and 1.4 ms sum to 2.0, so text shows 70%.
  double total_ms = 0;
  std::vector<double> part_ms;
  for (const NamedPart& part : kParts) {
    double ms = 1000.0 / Rate([&] {
      part.paint(&context, scene);
      ::GdiFlush();
    });
    part_ms.push_back(ms);
    total_ms += ms;
  }
  for (size_t i = 0; i < part_ms.size(); ++i) {
    std::printf("  %-28s %9.3f ms %5.1f%%\n", kParts[i].name, part_ms[i],
                100.0 * part_ms[i] / total_ms);
  }
  Gdiplus::GdiplusShutdown(token);
  return 0;
}

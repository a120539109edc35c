#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>

#include "gtest/gtest.h"
#include "ui/render/bitmap.h"
#include "ui/render/render_context.h"

// Lets tests compare and print rectangles.
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& out, const RECT& rect) {
  return out << "{" << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom
             << "}";
}

namespace ui_test {

// GDI+ for the whole test program, as the framework's start-up provides it.
class GdiplusEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
  }
  void TearDown() override { Gdiplus::GdiplusShutdown(token_); }

 private:
  ULONG_PTR token_ = 0;
};

inline BYTE Blue(DWORD pixel) { return pixel & 0xFF; }
inline BYTE Green(DWORD pixel) { return (pixel >> 8) & 0xFF; }
inline BYTE Red(DWORD pixel) { return (pixel >> 16) & 0xFF; }
inline BYTE Alpha(DWORD pixel) { return pixel >> 24; }

// Whether two pixels differ by at most tolerance in every channel.
inline bool Near(DWORD a, DWORD b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
        tolerance) {
      return false;
    }
  }
  return true;
}

// The colour without the alpha byte: a plain GDI copy or stretch leaves alpha 0 behind, which
// windows repair afterwards.
inline DWORD Rgb(DWORD pixel) { return pixel & 0x00FFFFFF; }

// An off-screen surface whose pixels a test reads back.
class Surface {
 public:
  Surface(int width, int height, DWORD fill_argb) {
    context_.Resize(width, height, true);
    Fill(fill_argb);
  }
  // Writes every pixel directly (premultiplied ARGB).
  void Fill(DWORD argb) {
    DWORD* bits = reinterpret_cast<DWORD*>(context_.GetBits());
    for (int i = 0; i < context_.GetWidth() * context_.GetHeight(); ++i) bits[i] = argb;
  }
  DWORD At(int x, int y) {
    return reinterpret_cast<DWORD*>(context_.GetBits())[y * context_.GetWidth() + x];
  }
  // The bounding box of the pixels that differ from background; empty when none do.
  RECT InkBounds(DWORD background, int tolerance = 0) {
    RECT bounds = {context_.GetWidth(), context_.GetHeight(), 0, 0};
    for (int y = 0; y < context_.GetHeight(); ++y) {
      for (int x = 0; x < context_.GetWidth(); ++x) {
        if (Near(At(x, y), background, tolerance)) continue;
        bounds.left = std::min<LONG>(bounds.left, x);
        bounds.top = std::min<LONG>(bounds.top, y);
        bounds.right = std::max<LONG>(bounds.right, x + 1);
        bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
      }
    }
    if (bounds.right == 0) bounds = RECT{0, 0, 0, 0};
    return bounds;
  }
  int CountDiffering(DWORD background, int tolerance = 0) {
    int count = 0;
    for (int y = 0; y < context_.GetHeight(); ++y) {
      for (int x = 0; x < context_.GetWidth(); ++x) count += !Near(At(x, y), background, tolerance);
    }
    return count;
  }
  ui::RenderContext_GdiPlus* context() { return &context_; }

  // Writes the surface as a 32-bit BMP, to look at what a failing test saw.
  void Save(const char* path) {
    int width = context_.GetWidth(), height = context_.GetHeight();
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = -height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + width * height * 4;
    FILE* out = std::fopen(path, "wb");
    if (!out) return;
    std::fwrite(&file, sizeof(file), 1, out);
    std::fwrite(&info, sizeof(info), 1, out);
    std::fwrite(context_.GetBits(), 4, static_cast<size_t>(width) * height, out);
    std::fclose(out);
  }

 private:
  ui::RenderContext_GdiPlus context_;
};

// A source image of 32-bit premultiplied pixels made by a function of (x, y).
inline std::unique_ptr<ui::GdiBitmap> MakeImage(int width, int height,
                                                const std::function<DWORD(int, int)>& pixel) {
  auto image = std::make_unique<ui::GdiBitmap>();
  HDC screen = ::GetDC(nullptr);
  image->Init(screen, width, height, true);
  ::ReleaseDC(nullptr, screen);
  DWORD* bits = static_cast<DWORD*>(image->GetBits());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) bits[y * width + x] = pixel(x, y);
  }
  return image;
}

}  // namespace ui_test

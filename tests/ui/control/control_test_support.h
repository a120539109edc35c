#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "tests/ui/core/test_files.h"
#include "ui/control/control.h"
#include "ui/core/dpi_manager.h"
#include "ui/core/global_manager.h"
#include "ui/render/render_factory.h"

namespace ui_test {

// Named colours the control tests paint with.
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kGreen = 0xFF00FF00;
constexpr DWORD kBlue = 0xFF0000FF;
constexpr DWORD kHalfBlack = 0x80000000;

// Global state as start-up leaves it for a window: colours, a render factory, DPI at 100 %
// (tests that scale switch adaptation on and are undone here).
class ControlTest : public testing::Test {
 protected:
  void SetUp() override {
    ui::GlobalManager::SetRenderFactory(std::make_shared<ui::RenderFactory_GdiPlus>());
    ui::GlobalManager::AddTextColor(L"white", kWhite);
    ui::GlobalManager::AddTextColor(L"red", kRed);
    ui::GlobalManager::AddTextColor(L"green", kGreen);
    ui::GlobalManager::AddTextColor(L"blue", kBlue);
    ui::GlobalManager::AddTextColor(L"halfblack", kHalfBlack);
    SetScale(100);
  }
  void TearDown() override {
    SetScale(100);
    ui::GlobalManager::RemoveAllClasses();
    ui::GlobalManager::RemoveAllTextColors();
  }
  static void SetScale(UINT percent) {
    ui::DpiManager::GetInstance()->SetAdaptDpi(percent != 100);
    ui::DpiManager::GetInstance()->SetScale(percent);
  }
};

// Writes a 24-bit BMP whose column x has the colour column_rgb(x) (0xRRGGBB); returns the path.
inline std::wstring WriteColumnsBmp(const std::wstring& path, int width, int height,
                                    const std::function<DWORD(int x)>& column_rgb) {
  int row = (width * 3 + 3) & ~3;
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = file.bfOffBits + row * height;
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
  bytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
  std::string line(row, '\0');
  for (int x = 0; x < width; ++x) {
    DWORD rgb = column_rgb(x);
    line[x * 3] = static_cast<char>(rgb & 0xFF);
    line[x * 3 + 1] = static_cast<char>((rgb >> 8) & 0xFF);
    line[x * 3 + 2] = static_cast<char>((rgb >> 16) & 0xFF);
  }
  for (int y = 0; y < height; ++y) bytes += line;
  ui::test::WriteFileBytes(path, bytes);
  return path;
}

// Writes a 24-bit BMP of one colour (0xRRGGBB) and returns its path.
inline std::wstring WriteSolidBmp(const std::wstring& dir, const std::wstring& name, int width,
                                  int height, DWORD rgb) {
  return WriteColumnsBmp(dir + name, width, height, [rgb](int) { return rgb; });
}

}  // namespace ui_test

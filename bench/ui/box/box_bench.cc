// Two figures of the box layer, measured side by side in one run under Wine:
//  1. layout passes per second over a generated tree of about 500 controls (nested horizontal,
//     vertical and tile boxes with fixed, auto and stretch children): every box's estimate made
//     stale, then the root placed, alternating between two widths so that everything moves;
//  2. one full paint of a 600x400 welcome-page-like tree (background, title bar with a logo
//     image, bordered panel with three tiles, a bordered button) through the controls, against
//     the same drawing calls made directly on the render context: the framework's overhead.
// Runs are interleaved and each figure is the median of kRounds runs.
#include <windows.h>

#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "ui/box/box.h"
#include "ui/core/global_manager.h"
#include "ui/render/render_context.h"

namespace {

constexpr int kRounds = 7;
constexpr double kSecondsPerRun = 0.6;
constexpr int kPageWidth = 600;
constexpr int kPageHeight = 400;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

ui::Control* Fixed(int width, int height) {
  auto* control = new ui::Control;
  control->SetFixedWidth(width, false, false);
  control->SetFixedHeight(height, false, false);
  return control;
}

template <typename BoxType>
BoxType* MakeBox(int width, int height) {
  auto* box = new BoxType;
  box->SetFixedWidth(width, false, false);
  box->SetFixedHeight(height, false, false);
  return box;
}

int CountControls(ui::Control* control) {
  int count = 1;
  if (auto* box = dynamic_cast<ui::Box*>(control)) {
    for (size_t i = 0; i < box->GetCount(); ++i) count += CountControls(box->GetItemAt(i));
  }
  return count;
}

void MarkStale(ui::Control* control) {
  control->SetReEstimateSize(true);
  if (auto* box = dynamic_cast<ui::Box*>(control)) {
    for (size_t i = 0; i < box->GetCount(); ++i) MarkStale(box->GetItemAt(i));
  }
}

// 38 rows of 15 controls each (the row box, its 11 leaves and 3 nested boxes) under one
// vertical box: 571 controls.
std::unique_ptr<ui::VBox> MakeLayoutTree() {
  constexpr int S = ui::kDimensionStretch;
  constexpr int A = ui::kDimensionAuto;
  auto root = std::make_unique<ui::VBox>();
  root->SetAttribute(L"padding", L"4,4,4,4");
  root->SetAttribute(L"childmargin", L"2");
  for (int row = 0; row < 38; ++row) {
    auto* line = MakeBox<ui::HBox>(S, A);
    line->SetAttribute(L"childmargin", L"4");
    line->Add(Fixed(40, 20));
    auto* group = MakeBox<ui::HBox>(A, A);  // sized by its three children
    for (int i = 0; i < 3; ++i) group->Add(Fixed(16 + i * 4, 16));
    line->Add(group);
    line->Add(Fixed(S, 20));
    auto* column = MakeBox<ui::VBox>(80, A);
    for (int i = 0; i < 3; ++i) column->Add(Fixed(S, 8));
    line->Add(column);
    auto* grid = MakeBox<ui::TileBox>(90, A);
    grid->SetAttribute(L"itemsize", L"30,10");
    for (int i = 0; i < 2; ++i) grid->Add(Fixed(S, 10));
    line->Add(grid);
    line->Add(Fixed(S, S));
    root->Add(line);
  }
  return root;
}

// The welcome page: what the installer's first page holds, as boxes.
struct Page {
  std::unique_ptr<ui::VBox> root;
  std::wstring logo_path;
};

ui::Control* Colored(ui::Control* control, const wchar_t* color) {
  control->SetBkColor(color);
  return control;
}

Page MakePage(const std::wstring& logo_path) {
  constexpr int S = ui::kDimensionStretch;
  Page page;
  page.logo_path = logo_path;
  page.root = std::make_unique<ui::VBox>();
  page.root->SetBkColor(L"bench_white");

  auto* title = MakeBox<ui::HBox>(S, 48);
  title->SetBkColor(L"bench_title");
  title->SetAttribute(L"padding", L"12,8,12,8");
  ui::Control* logo = Fixed(32, 32);
  logo->SetBkImage(logo_path);
  title->Add(logo);
  title->Add(Fixed(S, S));
  ui::Control* close = Colored(Fixed(30, 30), L"bench_close");
  close->SetBorderSize(1);
  close->SetBorderColor(L"bench_border");
  title->Add(close);
  page.root->Add(title);

  auto* body = MakeBox<ui::VBox>(S, S);
  body->SetAttribute(L"padding", L"20,20,20,20");
  auto* panel = MakeBox<ui::HBox>(S, S);
  panel->SetBkColor(L"bench_panel");
  panel->SetBorderSize(1);
  panel->SetBorderColor(L"bench_border");
  panel->SetAttribute(L"padding", L"20,20,20,20");
  panel->SetAttribute(L"childmargin", L"10");
  for (int i = 0; i < 3; ++i) panel->Add(Colored(Fixed(S, 160), L"bench_tile"));
  body->Add(panel);
  page.root->Add(body);

  auto* footer = MakeBox<ui::HBox>(S, 70);
  footer->SetAttribute(L"padding", L"200,10,200,10");
  ui::Control* button = Colored(Fixed(S, S), L"bench_button");
  button->SetBorderSize(2);
  button->SetBorderColor(L"bench_border");
  footer->Add(button);
  page.root->Add(footer);
  page.root->SetPos(RECT{0, 0, kPageWidth, kPageHeight});
  return page;
}

// The drawing calls the page's controls make, issued directly in paint order: background
// colour, background image, border.
void PaintDirect(ui::IRenderContext* context, ui::Control* control, const ui::ImageInfo& logo) {
  RECT pos = control->GetPos();
  if (!control->GetBkColor().empty()) {
    context->DrawColor(pos, ui::GlobalManager::GetTextColor(control->GetBkColor()));
  }
  if (!control->GetBkImage().empty()) {
    context->DrawImage(pos, logo.frames[0], logo.has_alpha, pos,
                       RECT{0, 0, logo.width, logo.height}, RECT{0, 0, 0, 0});
  }
  int border = control->GetBorderSize();
  if (border > 0) {
    RECT inset = {pos.left + border / 2, pos.top + border / 2, pos.right - (border + 1) / 2,
                  pos.bottom - (border + 1) / 2};
    context->DrawRect(inset, border, ui::GlobalManager::GetTextColor(control->GetBorderColor()));
  }
  if (auto* box = dynamic_cast<ui::Box*>(control)) {
    for (size_t i = 0; i < box->GetCount(); ++i) PaintDirect(context, box->GetItemAt(i), logo);
  }
}

// A 32x32 logo with a soft alpha edge, written as a 32-bit BMP the image cache can load.
std::wstring WriteLogo() {
  wchar_t dir[MAX_PATH];
  ::GetTempPathW(MAX_PATH, dir);
  std::wstring path = std::wstring(dir) + L"kestrova_box_bench_logo.bmp";
  constexpr int kSize = 32;
  std::vector<DWORD> pixels(kSize * kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      int edge = std::min(std::min(x, y), std::min(kSize - 1 - x, kSize - 1 - y));
      DWORD alpha = edge < 3 ? 90 + edge * 50 : 255;
      pixels[y * kSize + x] = alpha << 24 | 0x1E7BEF;
    }
  }
  BITMAPFILEHEADER file = {};
  BITMAPV5HEADER info = {};
  info.bV5Size = sizeof(info);
  info.bV5Width = kSize;
  info.bV5Height = -kSize;
  info.bV5Planes = 1;
  info.bV5BitCount = 32;
  info.bV5Compression = BI_BITFIELDS;
  info.bV5RedMask = 0x00FF0000;
  info.bV5GreenMask = 0x0000FF00;
  info.bV5BlueMask = 0x000000FF;
  info.bV5AlphaMask = 0xFF000000;
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size() * 4);
  FILE* out = _wfopen(path.c_str(), L"wb");
  if (out == nullptr) return L"";
  std::fwrite(&file, sizeof(file), 1, out);
  std::fwrite(&info, sizeof(info), 1, out);
  std::fwrite(pixels.data(), 4, pixels.size(), out);
  std::fclose(out);
  return path;
}

}  // namespace

int main() {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  ui::GlobalManager::AddTextColor(L"bench_white", 0xFFFFFFFF);
  ui::GlobalManager::AddTextColor(L"bench_title", 0xFF1E7BEF);
  ui::GlobalManager::AddTextColor(L"bench_close", 0xFFE81123);
  ui::GlobalManager::AddTextColor(L"bench_panel", 0xFFF4F6FA);
  ui::GlobalManager::AddTextColor(L"bench_tile", 0xFFE8ECF2);
  ui::GlobalManager::AddTextColor(L"bench_button", 0xFF1E7BEF);
  ui::GlobalManager::AddTextColor(L"bench_border", 0xFFC8CED8);

  // Layout passes.
  std::unique_ptr<ui::VBox> tree = MakeLayoutTree();
  int controls = CountControls(tree.get());
  int pass = 0;
  auto layout_pass = [&] {
    MarkStale(tree.get());
    int width = (pass++ & 1) ? 801 : 800;
    tree->SetPos(RECT{0, 0, width, 4000});
  };
  layout_pass();

  // Painting.
  std::wstring logo_path = WriteLogo();
  Page page = MakePage(logo_path);
  std::shared_ptr<ui::ImageInfo> logo = ui::GlobalManager::GetImage(logo_path);
  if (!logo || logo->frames.empty()) {
    std::printf("could not load the logo image\n");
    return 1;
  }
  ui::RenderContext_GdiPlus context;
  context.Resize(kPageWidth, kPageHeight);
  const RECT all = {0, 0, kPageWidth, kPageHeight};
  auto tree_paint = [&] {
    page.root->AlphaPaint(&context, all);
    ::GdiFlush();
  };
  auto direct_paint = [&] {
    PaintDirect(&context, page.root.get(), *logo);
    ::GdiFlush();
  };
  tree_paint();  // warm-up: the logo loads on first paint
  direct_paint();

  std::vector<double> layout_rates, tree_rates, direct_rates, ratios;
  for (int round = 0; round < kRounds; ++round) {
    layout_rates.push_back(bench::CallsPerSecond(kSecondsPerRun, layout_pass));
    // Alternate which of the two paints goes first, so drift favours neither.
    double tree_rate = 0, direct_rate = 0;
    if (round % 2 == 0) {
      tree_rate = bench::CallsPerSecond(kSecondsPerRun, tree_paint);
      direct_rate = bench::CallsPerSecond(kSecondsPerRun, direct_paint);
    } else {
      direct_rate = bench::CallsPerSecond(kSecondsPerRun, direct_paint);
      tree_rate = bench::CallsPerSecond(kSecondsPerRun, tree_paint);
    }
    tree_rates.push_back(tree_rate);
    direct_rates.push_back(direct_rate);
    ratios.push_back(direct_rate / tree_rate);
  }

  std::printf("medians of %d interleaved runs of %.1f s\n", kRounds, kSecondsPerRun);
  double layout_rate = Median(layout_rates);
  std::printf("layout pass over %d controls: %10.1f passes/s %9.3f ms/pass\n", controls,
              layout_rate, 1000.0 / layout_rate);
  double tree_rate = Median(tree_rates), direct_rate = Median(direct_rates);
  std::printf("page paint through the controls: %8.1f frames/s %9.3f ms/frame\n", tree_rate,
              1000.0 / tree_rate);
  std::printf("same drawing calls made directly: %7.1f frames/s %9.3f ms/frame\n", direct_rate,
              1000.0 / direct_rate);
  std::printf("overhead (direct rate / tree rate, median of per-round ratios): %.3fx\n",
              Median(ratios));
  page.root.reset();
  tree.reset();
  logo.reset();
  ::DeleteFileW(logo_path.c_str());
  Gdiplus::GdiplusShutdown(token);
  return 0;
}

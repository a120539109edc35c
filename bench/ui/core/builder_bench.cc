// The control builder's own cost: a skin-sized layout parsed, built into controls and arranged
// once, against parsing the same text alone; and a cached layout built again (no file read, no
// parse) against its first build from the file.
// Run: tests/support/wine-run.sh build/bench/ui/core/builder_bench.exe

#include <windows.h>
#include <gdiplus.h>
#include <stdio.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "ui/control/control.h"
#include "ui/core/global_manager.h"
#include "ui/core/markup.h"
#include "ui/core/window_builder.h"
#include "ui/render/render_factory.h"

namespace {

// A window layout like the installer's: pages of boxes, labels, buttons, check boxes, options
// and a progress bar with classes. `pages` sets the size.
std::string MakeLayout(int pages) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Window size=\"600,400\" "
                    "caption=\"0,0,0,400\">\n<Class name=\"btn\" value=\"width=&quot;80&quot; "
                    "height=&quot;30&quot; normalcolor=&quot;blue&quot;\"/>\n<VBox bkcolor=\"white\">\n";
  for (int p = 0; p < pages; ++p) {
    std::string n = std::to_string(p);
    xml += "  <VBox name=\"page" + n + "\" padding=\"20,10,20,10\">\n"
           "    <Label name=\"title" + n + "\" text=\"\xE6\x82\xA8\xE7\x9A\x84 Kestrova\" "
           "width=\"stretch\" height=\"24\" font=\"0\"/>\n"
           "    <HBox height=\"30\" childmargin=\"10\">\n"
           "      <Control/>\n"
           "      <Button class=\"btn\" name=\"btn_ok" + n + "\" text=\"OK\"/>\n"
           "      <Button class=\"btn\" name=\"btn_no" + n + "\" text=\"No\"/>\n"
           "    </HBox>\n"
           "    <CheckBox name=\"checkbox" + n + "\" width=\"120\" height=\"20\" text=\"Agree\"/>\n"
           "    <HBox height=\"20\"><Option group=\"g" + n + "\" width=\"60\" height=\"stretch\"/>"
           "<Option group=\"g" + n + "\" width=\"60\" height=\"stretch\"/></HBox>\n"
           "    <Progress name=\"progress" + n + "\" width=\"stretch\" height=\"16\" value=\"50\"/>\n"
           "  </VBox>\n";
  }
  return xml + "</VBox>\n</Window>\n";
}

// Median of seven rounds of microseconds per call of each piece of work, the rounds of all
// pieces interleaved so that a change in the machine's load hits them alike.
std::vector<double> MedianMicroseconds(const std::vector<std::function<void()>>& works) {
  std::vector<std::vector<double>> rounds(works.size());
  for (int round = 0; round < 7; ++round) {
    for (size_t i = 0; i < works.size(); ++i) {
      rounds[i].push_back(1e6 / bench::CallsPerSecond(0.15, works[i]));
    }
  }
  std::vector<double> medians;
  for (std::vector<double>& r : rounds) {
    std::sort(r.begin(), r.end());
    medians.push_back(r[r.size() / 2]);
  }
  return medians;
}

std::wstring Widen(const std::string& utf8) {
  std::wstring wide(utf8.size(), L'\0');
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0],
                              static_cast<int>(wide.size()));
  wide.resize(static_cast<size_t>(n));
  return wide;
}

void BuildAndArrange(ui::WindowBuilder* builder, const std::wstring& source) {
  std::unique_ptr<ui::Control> root(builder->Create(source));
  if (root) root->SetPos(RECT{0, 0, 600, 400});
}

void BenchBuild(int pages) {
  std::wstring text = Widen(MakeLayout(pages));
  size_t controls = 0;
  std::vector<double> us = MedianMicroseconds({
      [&] {
        ui::Markup markup(true);
        markup.Load(text.c_str());
        controls = markup.GetElementCount();
      },
      [&] {
        ui::WindowBuilder builder;
        BuildAndArrange(&builder, text);
      },
  });
  printf("layout %4d pages %7zu chars %6zu elements  parse %9.1f us  parse+build+arrange %9.1f us"
         "  ratio %.1f\n",
         pages, text.size(), controls, us[0], us[1], us[1] / us[0]);
}

void BenchCache(const std::wstring& dir, int pages) {
  std::string xml = MakeLayout(pages);
  std::wstring name = L"cached" + std::to_wstring(pages) + L".xml";
  HANDLE file = CreateFileW((dir + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                            nullptr);
  DWORD written = 0;
  WriteFile(file, xml.data(), static_cast<DWORD>(xml.size()), &written, nullptr);
  CloseHandle(file);
  std::unique_ptr<ui::Control> warm(ui::GlobalManager::CreateBoxWithCache(name, {}));
  std::vector<double> us = MedianMicroseconds({
      // What the first call does: read the file, parse, build.
      [&] {
        ui::WindowBuilder builder;
        std::unique_ptr<ui::Control> root(builder.Create(name));
      },
      [&] { std::unique_ptr<ui::Control> root(ui::GlobalManager::CreateBoxWithCache(name, {})); },
  });
  printf("CreateBoxWithCache %4d pages  first %9.1f us  second %9.1f us  ratio %.2f\n", pages,
         us[0], us[1], us[0] / us[1]);
}

}  // namespace

int main() {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  ui::GlobalManager::SetRenderFactory(std::make_shared<ui::RenderFactory_GdiPlus>());
  ui::GlobalManager::AddFont(L"Tahoma", 12, false, false, false);
  ui::GlobalManager::AddTextColor(L"white", 0xFFFFFFFF);
  ui::GlobalManager::AddTextColor(L"blue", 0xFF0000FF);
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  std::wstring dir = std::wstring(temp) + L"builder_bench\\";
  CreateDirectoryW(dir.c_str(), nullptr);
  ui::GlobalManager::SetResourcePath(dir);
  for (int pages : {6, 100}) BenchBuild(pages);
  for (int pages : {6, 100}) BenchCache(dir, pages);
  ui::GlobalManager::Shutdown();
  return 0;
}

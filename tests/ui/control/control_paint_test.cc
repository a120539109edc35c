/*
 * Checks what Control::AlphaPaint puts on a 40x30 off-screen surface for state colours, background
 * colour and alpha, borders, state images, a translucent control that grows, and the paint cache.
 * Most tests are tables of Case rows: Run builds a fresh control at kControlRect, applies the
 * row's attributes in order, runs its optional setup hook, paints with the row's dirty rect and
 * compares each probe pixel with its expected colour within a tolerance of 3. SetUp writes three
 * solid 8x8 bitmaps to a temporary directory and makes that the global resource path, so image
 * attributes can name bare files such as red.bmp.
 */
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/ui/control/control_test_support.h"
#include "tests/ui/render/render_test_support.h"
#include "ui/control/control.h"

namespace ui {
namespace {

using ui_test::Near;
using ui_test::Rgb;
using ui_test::Surface;
using Attributes = std::vector<std::pair<std::wstring, std::wstring>>;

// The variable only exists so the GDI+ environment is registered during static initialisation,
// before any test in the binary runs.
testing::Environment* const gdiplus_environment =
    testing::AddGlobalTestEnvironment(new ui_test::GdiplusEnvironment);

// A 20x20 control inset by 5 pixels; RECT right and bottom are exclusive, so its last column and
// row are 24, and probes at 2,2 or at an x or y of 25 check that nothing spills outside it.
constexpr RECT kControlRect = {5, 5, 25, 25};
// Same size as every surface in this file, so used as the dirty rect it clips nothing.
constexpr RECT kWholeSurface = {0, 0, 40, 30};

// One pixel to look at and the colour (0xRRGGBB) it must have.
struct Probe {
  int x;
  int y;
  // Compared with Rgb() of the pixel, which leaves out alpha; 0 on the opaque black background
  // therefore means nothing was drawn there.
  DWORD rgb;
};

class PaintTest : public ui_test::ControlTest {
 protected:
  // The base SetUp runs first so the named colours and the render factory exist; the current
  // resource path is saved before it is replaced so TearDown can put it back.
  void SetUp() override {
    ControlTest::SetUp();
    std::wstring dir = ui::test::MakeTempDir(L"control_paint");
    ui_test::WriteSolidBmp(dir, L"red.bmp", 8, 8, 0xFF0000);
    ui_test::WriteSolidBmp(dir, L"green.bmp", 8, 8, 0x00FF00);
    ui_test::WriteSolidBmp(dir, L"blue.bmp", 8, 8, 0x0000FF);
    saved_resource_path_ = GlobalManager::GetResourcePath();
    GlobalManager::SetResourcePath(dir);
  }
  // Restores the resource path before the base class clears classes and colours, undoing SetUp in
  // reverse order.
  void TearDown() override {
    GlobalManager::SetResourcePath(saved_resource_path_);
    ControlTest::TearDown();
  }

  struct Case {
    const char* what;
    Attributes attributes;
    // Runs after the attributes and before painting; the tables use it for calls such as
    // SetHotAlpha.
    std::function<void(Control*)> setup;
    DWORD background;
    // Rect handed to AlphaPaint as the part to repaint.
    RECT dirty;
    std::vector<Probe> probes;
  };

  // Each row gets its own surface and control, so state set by one row never reaches the next;
  // SCOPED_TRACE tags any failure with the row's name.
  void Run(const Case& c) {
    SCOPED_TRACE(c.what);
    Surface surface(40, 30, c.background);
    Control control;
    control.SetPos(kControlRect);
    // Attributes are applied in list order, which matters where a later one overrides an earlier
    // one, as with per-side border sizes.
    for (const auto& [name, value] : c.attributes) control.SetAttribute(name, value);
    if (c.setup) c.setup(&control);
    control.AlphaPaint(surface.context(), c.dirty);
    for (const Probe& probe : c.probes) {
      DWORD pixel = Rgb(surface.At(probe.x, probe.y));
      EXPECT_TRUE(Near(pixel, probe.rgb, 3))
          << "at " << probe.x << "," << probe.y << ": " << std::hex << pixel << " instead of "
          << probe.rgb;
    }
  }

  std::wstring saved_resource_path_;
};

constexpr DWORD kBlack = 0xFF000000;
constexpr DWORD kWhiteBackground = 0xFFFFFFFF;

// Pushed with no pushed colour shows the hot colour, and disabled shows normal. Hot alpha 128
// blends red into green: red 255 × 127/255 ≈ 0x7F and green 255 × 128/255 = 0x80, giving 0x7F8000.
// With no hot alpha set, only the normal red shows. A dirty rect ending at x 15 leaves x 20 black.
TEST_F(PaintTest, StateColours) {
  Attributes colours = {
      {L"normalcolor", L"red"}, {L"hotcolor", L"green"}, {L"pushedcolor", L"blue"}};
  // Copies the three colours and appends the extra attributes, so state is always applied after
  // the colours.
  auto with = [&](Attributes more) {
    Attributes all = colours;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  Case cases[] = {
      {"normal", colours, nullptr, kBlack, kWholeSurface, {{15, 15, 0xFF0000}, {2, 2, 0}}},
      {"hot", with({{L"state", L"hot"}}), nullptr, kBlack, kWholeSurface, {{15, 15, 0x00FF00}}},
      {"pushed", with({{L"state", L"pushed"}}), nullptr, kBlack, kWholeSurface,
       {{15, 15, 0x0000FF}}},
      {"disabled falls back to normal", with({{L"state", L"disabled"}}), nullptr, kBlack,
       kWholeSurface, {{15, 15, 0xFF0000}}},
      {"pushed without its colour looks hot", {{L"normalcolor", L"red"}, {L"hotcolor", L"green"},
                                               {L"state", L"pushed"}},
       nullptr, kBlack, kWholeSurface, {{15, 15, 0x00FF00}}},
      {"hot fade midway blends normal and hot", colours,
       [](Control* c) { c->SetHotAlpha(128); }, kBlack, kWholeSurface, {{15, 15, 0x7F8000}}},
      {"the hot fade starts from normal", colours, nullptr, kBlack, kWholeSurface,
       {{15, 15, 0xFF0000}}},
      {"clipped to the dirty rect", colours, nullptr, kBlack, RECT{0, 0, 15, 30},
       {{10, 15, 0xFF0000}, {20, 15, 0}}},
  };
  for (const Case& c : cases) Run(c);
}

// An opaque background is clipped to the dirty rect, so x 20 stays white, while a translucent one
// (halfblack) covers the whole control: half black over white gives 0x7F7F7F on both sides of the
// dirty edge. With alpha 128, red blended onto white keeps red at 0xFF and takes green and blue to
// about 0x7F, while pixels outside the control stay white.
TEST_F(PaintTest, BackgroundColourOpaqueVersusTranslucent) {
  Case cases[] = {
      {"opaque fills only the part being painted", {{L"bkcolor", L"red"}}, nullptr,
       kWhiteBackground, RECT{0, 0, 15, 30}, {{10, 15, 0xFF0000}, {20, 15, 0xFFFFFF}}},
      {"translucent fills the whole control at once", {{L"bkcolor", L"halfblack"}}, nullptr,
       kWhiteBackground, RECT{0, 0, 15, 30},
       {{10, 15, 0x7F7F7F}, {20, 15, 0x7F7F7F}, {2, 2, 0xFFFFFF}}},
      {"unknown colour paints nothing", {{L"bkcolor", L"nosuchcolour"}}, nullptr,
       kWhiteBackground, kWholeSurface, {{15, 15, 0xFFFFFF}}},
      {"alpha below 255 blends the whole look", {{L"bkcolor", L"red"}, {L"alpha", L"128"}},
       nullptr, kWhiteBackground, kWholeSurface,
       {{15, 15, 0xFF7F7F}, {6, 6, 0xFF7F7F}, {2, 2, 0xFFFFFF}, {30, 15, 0xFFFFFF}}},
      {"alpha 0 paints nothing", {{L"bkcolor", L"red"}, {L"alpha", L"0"}}, nullptr,
       kWhiteBackground, kWholeSurface, {{15, 15, 0xFFFFFF}}},
  };
  for (const Case& c : cases) Run(c);
}

// Borders are drawn inside the control rect: size 2 fills columns 5, 6 and 23, 24, leaving 7 and
// 22 black. The four-value form reads left, top, right, bottom, so "1,0,2,0" draws one column
// left, two right, none top or bottom. A leftbordersize after a uniform 2 leaves column 24
// unpainted.
TEST_F(PaintTest, BorderGeometry) {
  Case cases[] = {
      {"uniform 2", {{L"bordercolor", L"blue"}, {L"bordersize", L"2"}}, nullptr, kBlack,
       kWholeSurface,
       {{5, 15, 0x0000FF}, {6, 15, 0x0000FF}, {7, 15, 0},     // left
        {23, 15, 0x0000FF}, {24, 15, 0x0000FF}, {22, 15, 0},  // right
        {15, 5, 0x0000FF}, {15, 6, 0x0000FF}, {15, 7, 0},     // top
        {15, 24, 0x0000FF}, {15, 23, 0x0000FF}, {15, 22, 0},  // bottom
        {15, 15, 0}, {25, 15, 0}, {15, 25, 0}}},
      {"uniform 1 stays inside", {{L"bordercolor", L"blue"}, {L"bordersize", L"1"}}, nullptr,
       kBlack, kWholeSurface,
       {{5, 15, 0x0000FF}, {6, 15, 0}, {24, 15, 0x0000FF}, {23, 15, 0}, {25, 15, 0},
        {15, 24, 0x0000FF}, {15, 25, 0}}},
      {"per side", {{L"bordercolor", L"blue"}, {L"bordersize", L"1,0,2,0"}}, nullptr, kBlack,
       kWholeSurface,
       {{5, 15, 0x0000FF}, {6, 15, 0}, {23, 15, 0x0000FF}, {24, 15, 0x0000FF}, {22, 15, 0},
        {15, 5, 0}, {15, 24, 0}}},
      {"per side wins over a uniform size set before it",
       {{L"bordercolor", L"blue"}, {L"bordersize", L"2"}, {L"leftbordersize", L"1"}}, nullptr,
       kBlack, kWholeSurface, {{5, 15, 0x0000FF}, {6, 15, 0}, {24, 15, 0}}},
      {"no colour, no border", {{L"bordersize", L"2"}}, nullptr, kBlack, kWholeSurface,
       {{5, 15, 0}}},
  };
  for (const Case& c : cases) Run(c);
}

// An 8x8 image fills the whole 20x20 control unless a dest is given, hence red at 24,24. A dest of
// 0,0,4,4 is relative to the control's top-left and exclusive on the right, so pixels 5 to 8 are
// blue and 9 is black. fade 128 over black turns red 255 into 0x80.
TEST_F(PaintTest, StateImages) {
  Attributes images = {
      {L"normalimage", L"red.bmp"}, {L"hotimage", L"green.bmp"}, {L"pushedimage", L"blue.bmp"}};
  // Takes the base list by value, so each call leaves images and normal_and_hot as they were.
  auto with = [&](Attributes base, Attributes more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
  };
  Attributes normal_and_hot = {{L"normalimage", L"red.bmp"}, {L"hotimage", L"green.bmp"}};
  Case cases[] = {
      {"normal", images, nullptr, kBlack, kWholeSurface, {{15, 15, 0xFF0000}, {24, 24, 0xFF0000}}},
      {"hot", with(images, {{L"state", L"hot"}}), nullptr, kBlack, kWholeSurface,
       {{15, 15, 0x00FF00}}},
      {"pushed", with(images, {{L"state", L"pushed"}}), nullptr, kBlack, kWholeSurface,
       {{15, 15, 0x0000FF}}},
      {"pushed with only normal and hot stays hot", with(normal_and_hot, {{L"state", L"pushed"}}),
       nullptr, kBlack, kWholeSurface, {{15, 15, 0x00FF00}}},
      {"hot fade midway", normal_and_hot, [](Control* c) { c->SetHotAlpha(128); }, kBlack,
       kWholeSurface, {{15, 15, 0x7F8000}}},
      {"a dest places the image", {{L"bkimage", L"file='blue.bmp' dest='0,0,4,4'"}}, nullptr,
       kBlack, kWholeSurface, {{5, 5, 0x0000FF}, {8, 8, 0x0000FF}, {9, 9, 0}, {15, 15, 0}}},
      {"foreground over background",
       {{L"normalimage", L"red.bmp"}, {L"forenormalimage", L"file='blue.bmp' dest='0,0,4,4'"}},
       nullptr, kBlack, kWholeSurface, {{6, 6, 0x0000FF}, {15, 15, 0xFF0000}}},
      {"image fade", {{L"bkimage", L"file='red.bmp' fade='128'"}}, nullptr, kBlack,
       kWholeSurface, {{15, 15, 0x800000}}},
  };
  for (const Case& c : cases) Run(c);
}

// The first paint is at 10x10; point 25,15 lies only inside the second, larger size, so the
// half-red blend 0xFF7F7F appears there only if the translucent layer was rebuilt at 30x20.
TEST_F(PaintTest, TranslucentControlFollowsItsSize) {
  Surface surface(40, 30, kWhiteBackground);
  Control control;
  control.SetAttribute(L"bkcolor", L"red");
  control.SetAttribute(L"alpha", L"128");
  control.SetPos(RECT{0, 0, 10, 10});
  control.AlphaPaint(surface.context(), kWholeSurface);
  control.SetPos(RECT{0, 0, 30, 20});  // the off-screen surface must grow with it
  control.AlphaPaint(surface.context(), kWholeSurface);
  EXPECT_TRUE(Near(Rgb(surface.At(25, 15)), 0xFF7F7F, 3)) << std::hex << surface.At(25, 15);
}

TEST_F(PaintTest, CacheIsReusedUntilTheControlChanges) {
  Surface surface(40, 30, kWhiteBackground);
  Control control;
  control.SetPos(kControlRect);
  control.SetAttribute(L"bkcolor", L"red");
  control.SetAttribute(L"cache", L"true");
  control.AlphaPaint(surface.context(), kWholeSurface);
  EXPECT_TRUE(Near(Rgb(surface.At(15, 15)), 0xFF0000, 3)) << std::hex << surface.At(15, 15);
  // The colour table changes behind the control's back: the cached look is blended again.
  GlobalManager::AddTextColor(L"red", ui_test::kGreen);
  // Refilling with white makes the next check prove the red came from the cached look, not from
  // pixels left by the first paint; ControlTest's TearDown removes all text colours afterwards,
  // including the redefined red.
  surface.Fill(kWhiteBackground);
  control.AlphaPaint(surface.context(), kWholeSurface);
  EXPECT_TRUE(Near(Rgb(surface.At(15, 15)), 0xFF0000, 3)) << std::hex << surface.At(15, 15);
  control.Invalidate();  // now the control knows
  // After Invalidate the look is rebuilt from the colour table, where red now maps to green.
  control.AlphaPaint(surface.context(), kWholeSurface);
  EXPECT_TRUE(Near(Rgb(surface.At(15, 15)), 0x00FF00, 3)) << std::hex << surface.At(15, 15);
}

}  // namespace
}  // namespace ui

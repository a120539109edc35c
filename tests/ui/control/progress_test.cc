/*
 * Tests Progress: how min, max and value are repaired, which part of the bar the progress colour
 * or image fills, and its defaults. SetUp writes a 200x10 bitmap whose left 100 columns are red
 * and right 100 blue into a temporary directory and makes it the resource path; TearDown restores
 * the previous path.
 */
#include <string>

#include "tests/ui/control/text_control_test_support.h"
#include "tests/ui/core/test_files.h"
#include "ui/control/progress.h"

namespace ui {
namespace {

using ui_test::Near;
using ui_test::Rgb;
using ui_test::Surface;

testing::Environment* const gdiplus_environment =
    testing::AddGlobalTestEnvironment(new ui_test::GdiplusEnvironment);

constexpr DWORD kWhiteBackground = 0xFFFFFFFF;

class ProgressTest : public ui_test::TextControlTest {
 protected:
  void SetUp() override {
    TextControlTest::SetUp();
    std::wstring dir = test::MakeTempDir(L"progress");
    // Left half red, right half blue.
    ui_test::WriteColumnsBmp(dir + L"halves.bmp", 200, 10,
                             [](int x) -> DWORD { return x < 100 ? 0xFF0000 : 0x0000FF; });
    // Saved before replacing so TearDown can restore it before the base class tears down.
    saved_resource_path_ = GlobalManager::GetResourcePath();
    GlobalManager::SetResourcePath(dir);
  }
  void TearDown() override {
    GlobalManager::SetResourcePath(saved_resource_path_);
    TextControlTest::TearDown();
  }
  std::wstring saved_resource_path_;
};

// The bar is 200x20 at 10,5. Offset range: (150 − 100) / (300 − 100) = 0.25 of 200 gives 50.
// Vertical 25 % fills 5 of 20 rows from the bottom, so the top is 15. A max of 0 becomes 1, the
// value 50 is clamped to 1 and the bar is full; values below min or above max are clamped.
TEST_F(ProgressTest, RangeIsRepairedAndTheColourFillsTheDonePart) {
  struct Case {
    const char* what;
    bool horizontal;
    int min;
    int max;
    int value;
    RECT pos;         // filled part relative to the bar
    double repaired;  // value after the repair
    int repaired_max;
  } cases[] = {
      {"half", true, 0, 100, 50, {0, 0, 100, 20}, 50, 100},
      {"empty", true, 0, 100, 0, {0, 0, 0, 20}, 0, 100},
      {"full", true, 0, 100, 100, {0, 0, 200, 20}, 100, 100},
      {"above max is clamped", true, 0, 100, 150, {0, 0, 200, 20}, 100, 100},
      {"below min is clamped", true, 20, 100, 5, {0, 0, 0, 20}, 20, 100},
      {"offset range", true, 100, 300, 150, {0, 0, 50, 20}, 150, 300},
      {"empty range gets one step", true, 0, 0, 50, {0, 0, 200, 20}, 1, 1},
      {"vertical fills from the bottom", false, 0, 100, 25, {0, 15, 200, 20}, 25, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Progress progress;
    progress.SetAttribute(L"hor", c.horizontal ? L"true" : L"false");
    progress.SetAttribute(L"min", std::to_wstring(c.min));
    progress.SetAttribute(L"max", std::to_wstring(c.max));
    progress.SetAttribute(L"value", std::to_wstring(c.value));
    progress.SetAttribute(L"progresscolor", L" red");
    progress.SetPos(RECT{10, 5, 210, 25});
    Surface surface(220, 30, kWhiteBackground);
    progress.AlphaPaint(surface.context(), RECT{0, 0, 220, 30});
    EXPECT_EQ(progress.GetProgressPos(), c.pos);
    EXPECT_EQ(progress.GetValue(), c.repaired);
    EXPECT_EQ(progress.GetMaxValue(), c.repaired_max);
    // Filled part moved into surface coordinates; an empty fill must leave every pixel white,
    // otherwise the ink bounds equal the fill and its bottom-left pixel is pure red.
    RECT filled = c.pos;
    ::OffsetRect(&filled, 10, 5);
    if (::IsRectEmpty(&filled)) {
      EXPECT_EQ(surface.CountDiffering(kWhiteBackground), 0);
    } else {
      EXPECT_EQ(surface.InkBounds(kWhiteBackground), filled);
      EXPECT_EQ(Rgb(surface.At(filled.left, filled.bottom - 1)), 0xFF0000u);
    }
  }
}

// Value 50 in the default range 0 to 100 makes the done part 100 pixels. Unstretched, the image is
// clipped to that part, so columns 5 and 95 are red; stretched, the 200-pixel image is squeezed
// into 100, so red ends near 50 and x 75 is blue. x 150 stays white either way.
TEST_F(ProgressTest, ImageIsStretchedIntoOrRevealedByTheDonePart) {
  struct Case {
    const char* what;
    const wchar_t* stretch;
    int x;
    DWORD rgb;
  } cases[] = {
      {"unstretched shows the left half", L"false", 5, 0xFF0000},
      {"unstretched shows the left half", L"false", 95, 0xFF0000},
      {"unstretched leaves the rest", L"false", 150, 0xFFFFFF},
      {"stretched squeezes the whole image", L"true", 25, 0xFF0000},
      {"stretched squeezes the whole image", L"true", 75, 0x0000FF},
      {"stretched leaves the rest", L"true", 150, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Progress progress;
    progress.SetAttribute(L"progressimage", L"halves.bmp");
    progress.SetAttribute(L"isstretchfore", c.stretch);
    progress.SetAttribute(L"value", L"50");
    progress.SetPos(RECT{0, 0, 200, 10});
    Surface surface(200, 10, kWhiteBackground);
    progress.AlphaPaint(surface.context(), RECT{0, 0, 200, 10});
    EXPECT_TRUE(Near(Rgb(surface.At(c.x, 5)), c.rgb, 3))
        << "at " << c.x << ": " << std::hex << Rgb(surface.At(c.x, 5));
  }
}

// A fresh bar is horizontal with range 0 to 100, fixed height 12 and text style 0x21.
TEST_F(ProgressTest, DefaultsToAThinCentredBar) {
  Progress progress;
  EXPECT_EQ(progress.GetFixedHeight(), 12);
  EXPECT_EQ(progress.GetTextStyle(), 0x21u);
  EXPECT_TRUE(progress.IsHorizontal());
  EXPECT_EQ(progress.GetMinValue(), 0);
  EXPECT_EQ(progress.GetMaxValue(), 100);
}

}  // namespace
}  // namespace ui

// Text through GDI+ with the skin's fonts, Chinese included, checked by the pixels it leaves.
#include <string>

#include "gtest/gtest.h"
#include "tests/ui/render/render_test_support.h"
#include "ui/core/global_manager.h"
#include "ui/render/render_context.h"

namespace {

using ui_test::Surface;

constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kBlack = 0xFF000000;
const wchar_t kChinese[] = L"\x5b89\x88c5\x6570\x636e\x6062\x590d";  // 安装数据恢复

// Adds a global font and returns its index.
int AddFont(const std::wstring& face, int size, bool bold = false) {
  int index = static_cast<int>(ui::GlobalManager::GetFontCount());
  EXPECT_NE(ui::GlobalManager::AddFont(face, size, bold, false, false), nullptr) << face.size();
  return index;
}

bool Contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

TEST(RenderTextTest, ChineseRendersInEveryFaceTheSkinsName) {
  const wchar_t* faces[] = {L"system", L"\x5fae\x8f6f\x96c5\x9ed1" /* 微软雅黑 */,
                            L"\x65b0\x5b8b\x4f53" /* 新宋体 */, L"\x5b8b\x4f53" /* 宋体 */,
                            L"Tahoma", L"SimSun", L"Microsoft YaHei"};
  for (const wchar_t* face : faces) {
    SCOPED_TRACE(testing::Message() << "face #" << (&face - faces));
    int font = AddFont(face, 16);
    Surface surface(200, 40, kWhite);
    surface.context()->DrawText({0, 0, 200, 40}, kChinese, kBlack, font, DT_SINGLELINE);
    // Six CJK glyphs of 16 px leave a lot of ink; a face that is not found leaves none.
    EXPECT_GT(surface.CountDiffering(kWhite, 40), 150);
    RECT ink = surface.InkBounds(kWhite, 40);
    EXPECT_GT(Width(ink), 6 * 12) << "six glyphs side by side";
  }
}

TEST(RenderTextTest, OpaqueTextIsDrawnWithAlpha254) {
  int font = AddFont(L"\x5fae\x8f6f\x96c5\x9ed1", 40, true);
  Surface surface(300, 60, kWhite);
  surface.context()->DrawText({0, 0, 300, 60}, kChinese, kBlack, font, DT_SINGLELINE);
  int darkest = 255;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 300; ++x) darkest = std::min<int>(darkest, ui_test::Red(surface.At(x, y)));
  }
  // Fully covered pixels keep 1/255 of the white below: the brush is 254, not 255.
  EXPECT_GE(darkest, 1);
  EXPECT_LE(darkest, 3);
}

TEST(RenderTextTest, EmptyTextDrawsNothing) {
  int font = AddFont(L"system", 16);
  Surface surface(50, 20, kWhite);
  surface.context()->DrawText({0, 0, 50, 20}, L"", kBlack, font, 0);
  EXPECT_EQ(surface.CountDiffering(kWhite), 0);
}

TEST(RenderTextTest, MeasuredSingleLineContainsTheDrawnText) {
  int font = AddFont(L"system", 18);
  for (const wchar_t* text : {kChinese, L"Kestrova 1.0", L"\x5b89\x88c5 Setup 2.1"}) {
    Surface surface(400, 60, kWhite);
    RECT measured = surface.context()->MeasureText(text, font, DT_SINGLELINE, 0);
    EXPECT_GT(Width(measured), 20);
    EXPECT_GT(Height(measured), 10);
    surface.context()->DrawText(measured, text, kBlack, font, DT_SINGLELINE);
    RECT ink = surface.InkBounds(kWhite, 40);
    EXPECT_GT(Width(ink), 0);
    EXPECT_TRUE(Contains(measured, ink))
        << "ink " << ink.left << "," << ink.top << "," << ink.right << "," << ink.bottom
        << " measured " << measured.right << "," << measured.bottom;
    // Drawn in the measured box, nothing of the text is cut off.
    Surface wide(400, 60, kWhite);
    wide.context()->DrawText({0, 0, 400, 60}, text, kBlack, font, DT_SINGLELINE);
    EXPECT_EQ(wide.CountDiffering(kWhite), surface.CountDiffering(kWhite));
  }
}

TEST(RenderTextTest, MeasuredWrappingTextContainsTheDrawnLines) {
  int font = AddFont(L"system", 16);
  std::wstring text = std::wstring(kChinese) + kChinese + kChinese + L" Kestrova";
  Surface surface(200, 200, kWhite);
  RECT single = surface.context()->MeasureText(text, font, DT_SINGLELINE, 0);
  RECT wrapped = surface.context()->MeasureText(text, font, 0, 120);
  EXPECT_LE(Width(wrapped), 121);
  EXPECT_GE(Height(wrapped), 2 * Height(single) - 2) << "several lines";
  surface.context()->DrawText(wrapped, text, kBlack, font, 0);
  RECT ink = surface.InkBounds(kWhite, 40);
  EXPECT_TRUE(Contains(wrapped, ink))
      << "ink " << ink.right << "," << ink.bottom << " measured " << wrapped.right << ","
      << wrapped.bottom;
  EXPECT_GT(Height(ink), Height(single)) << "the ink spans more than one line";
  RECT unlimited = surface.context()->MeasureText(text, font, 0, -1);
  EXPECT_GT(Width(unlimited), 120);
}

TEST(RenderTextTest, AlignmentPlacesTheText) {
  int font = AddFont(L"system", 16);
  struct {
    UINT style;
    const char* name;
  } cases[] = {{0, "left top"},
               {DT_CENTER | DT_VCENTER, "centre"},
               {DT_RIGHT | DT_BOTTOM, "right bottom"}};
  RECT box = {10, 10, 290, 90};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Surface surface(300, 100, kWhite);
    surface.context()->DrawText(box, L"Kestrova", kBlack, font, c.style | DT_SINGLELINE);
    RECT ink = surface.InkBounds(kWhite, 40);
    ASSERT_GT(Width(ink), 0);
    int middle_x = (ink.left + ink.right) / 2, middle_y = (ink.top + ink.bottom) / 2;
    if (c.style & DT_CENTER) {
      EXPECT_NEAR(middle_x, 150, 6);
      EXPECT_NEAR(middle_y, 50, 6);
    } else if (c.style & DT_RIGHT) {
      EXPECT_GE(ink.right, 280);
      EXPECT_GE(ink.bottom, 80);
    } else {
      EXPECT_LE(ink.left, 14);
      EXPECT_LE(ink.top, 20);
    }
  }
}

TEST(RenderTextTest, TextStaysInItsBoxUnlessNoClip) {
  int font = AddFont(L"system", 16);
  std::wstring text = L"Kestrova installs the data recovery program";
  RECT box = {0, 0, 80, 20};
  struct {
    UINT style;
    bool ink_below_box;
  } cases[] = {{DT_SINGLELINE, false},
               {DT_SINGLELINE | DT_END_ELLIPSIS, false},
               {0, false},  // wraps, and the lines past the box are cut
               {DT_NOCLIP, true}};
  for (const auto& c : cases) {
    Surface surface(200, 100, kWhite);
    surface.context()->DrawText(box, text, kBlack, font, c.style);
    RECT ink = surface.InkBounds(kWhite, 40);
    EXPECT_GT(ink.right, 0) << "style " << c.style;
    EXPECT_LE(ink.right, box.right) << "style " << c.style;
    EXPECT_EQ(ink.bottom > box.bottom, c.ink_below_box) << "style " << c.style << " " << ink;
  }
}

TEST(RenderTextTest, TextRespectsTheContextClipAndLineLimit) {
  int font = AddFont(L"system", 16);
  std::wstring text = L"Kestrova installs the data recovery program";
  {
    Surface surface(300, 40, kWhite);
    ui::AutoClip clip(surface.context(), {0, 0, 60, 40});
    surface.context()->DrawText({0, 0, 300, 40}, text, kBlack, font, DT_SINGLELINE);
    RECT ink = surface.InkBounds(kWhite, 40);
    EXPECT_GT(ink.right, 0);
    EXPECT_LE(ink.right, 60) << "a control's clip also cuts its text";
  }
  // A box one and a half lines high: with the line limit only whole lines are shown.
  RECT one_line = Surface(10, 10, kWhite).context()->MeasureText(text, font, DT_SINGLELINE, 0);
  RECT box = {0, 0, 80, one_line.bottom * 3 / 2};
  Surface limited(200, 100, kWhite), cut(200, 100, kWhite);
  limited.context()->DrawText(box, text, kBlack, font, 0, 255, true);
  cut.context()->DrawText(box, text, kBlack, font, 0, 255, false);
  EXPECT_LE(limited.InkBounds(kWhite, 40).bottom, one_line.bottom + 1);
  EXPECT_GT(cut.InkBounds(kWhite, 40).bottom, one_line.bottom + 1) << "part of line two shows";
}

TEST(RenderTextTest, NSimSunIsMovedDownOnePixelWhenCentred) {
  // Both faces resolve to the same glyphs here, so only the shift tells them apart.
  int nsimsun = AddFont(L"\x65b0\x5b8b\x4f53", 16);  // 新宋体
  int simsun = AddFont(L"\x5b8b\x4f53", 16);         // 宋体
  auto ink_top = [](int font, const RECT& box) {
    Surface surface(120, 60, kWhite);
    surface.context()->DrawText(box, kChinese, kBlack, font, DT_SINGLELINE | DT_VCENTER);
    return surface.InkBounds(kWhite, 40).top;
  };
  RECT tall = {0, 0, 120, 40};
  EXPECT_EQ(ink_top(nsimsun, tall), ink_top(simsun, tall) + 1);
  RECT short_box = {0, 0, 120, 17};  // below font size + 2: no shift
  EXPECT_EQ(ink_top(nsimsun, short_box), ink_top(simsun, short_box));
}

TEST(RenderTextTest, TextAlphaBlendsWithTheBackground) {
  int font = AddFont(L"system", 30, true);
  Surface opaque(200, 50, kWhite), faded(200, 50, kWhite);
  opaque.context()->DrawText({0, 0, 200, 50}, kChinese, kBlack, font, DT_SINGLELINE);
  faded.context()->DrawText({0, 0, 200, 50}, kChinese, kBlack, font, DT_SINGLELINE, 128);
  int darkest = 255;
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 200; ++x) darkest = std::min<int>(darkest, ui_test::Red(faded.At(x, y)));
  }
  EXPECT_NEAR(darkest, 127, 4) << "black at half alpha over white";
}

}  // namespace

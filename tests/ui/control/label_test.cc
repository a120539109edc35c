/*
 * Tests Label and LabelBox: text ids resolved through the language manager, align words turned
 * into text style bits, where aligned text lands, auto-sizing with wrapping, and text colours that
 * follow the control state. Paint checks draw onto a white surface and judge the text by its ink
 * bounds and darkest pixel with tolerances rather than exact glyph pixels. The fixture comes from
 * TextControlTest and provides big_font_.
 */
#include <string>
#include <utility>
#include <vector>

#include "tests/ui/control/text_control_test_support.h"
#include "tests/ui/core/test_files.h"
#include "ui/control/label.h"
#include "ui/core/lang_manager.h"

namespace ui {
namespace {

using ui_test::Near;
using ui_test::Surface;

testing::Environment* const gdiplus_environment =
    testing::AddGlobalTestEnvironment(new ui_test::GdiplusEnvironment);

constexpr DWORD kWhiteBackground = 0xFFFFFFFF;

// Adds nothing to TextControlTest; it gives these tests their own fixture name.
class LabelTest : public ui_test::TextControlTest {};

// Paints label at rect onto a fresh white surface.
template <typename L>
void PaintOnto(Surface* surface, L* label, RECT rect) {
  // The dirty rect is fixed at 400x200, larger than any surface used here, so nothing is clipped.
  label->SetPos(rect);
  label->AlphaPaint(surface->context(), RECT{0, 0, 400, 200});
}

// ASSERT stops the test if the en_US string file cannot be loaded. Identical ink bounds for both
// labels show the id renders exactly as the literal OK does, and the darkest pixel must be near
// blue within 24.
TEST_F(LabelTest, TextIdShowsTheLanguageStringLikeTheLiteralText) {
  ASSERT_TRUE(LangManager::GetInstance()->LoadFromFile(
      test::SourcePath(L"resources/lang/en_US/gdstrings.ini")));
  Label by_id;
  by_id.SetAttribute(L"textid", L"STRING_OK");
  EXPECT_EQ(by_id.GetText(), L"OK");
  Label literal;
  literal.SetAttribute(L"text", L"OK");

  Surface id_surface(120, 60, kWhiteBackground), text_surface(120, 60, kWhiteBackground);
  for (Label* label : {&by_id, &literal}) {
    label->SetAttribute(L"font", std::to_wstring(big_font_));
    label->SetAttribute(L"normaltextcolor", L"blue");
  }
  PaintOnto(&id_surface, &by_id, RECT{0, 0, 120, 60});
  PaintOnto(&text_surface, &literal, RECT{0, 0, 120, 60});
  RECT ink = id_surface.InkBounds(kWhiteBackground, 8);
  EXPECT_GT(ink.right - ink.left, 20) << "nothing drawn";
  EXPECT_EQ(ink, text_surface.InkBounds(kWhiteBackground, 8));
  EXPECT_TRUE(Near(DarkestPixel(id_surface, ink), 0x0000FF, 24));

  // A literal text wins over the id.
  by_id.SetText(L"Other");
  EXPECT_EQ(by_id.GetText(), L"Other");
}

// Each row starts from a fresh label and applies its align values in order, so later words can
// undo earlier ones: center alone gives 0x8121 but center then left gives 0x8100. A single string
// holding two words is read as a whole, so "center top" ends like center alone.
TEST_F(LabelTest, AlignWordsSetAndClearStyleBits) {
  struct Case {
    std::vector<std::wstring> aligns;  // applied in order to a default label
    UINT style;
  } cases[] = {
      {{}, 0x8120},
      {{L"right"}, 0x8102},  // drops single line and vertical centring too
      {{L"right", L"vcenter"}, 0x8125},  // "vcenter" also matches "center"
      {{L"vcenter"}, 0x8125},
      {{L"center"}, 0x8121},
      {{L"center", L"left"}, 0x8100},
      {{L"bottom"}, 0x8128},
      {{L"right", L"bottom"}, 0x812A},  // "bottom" brings single line back
      {{L"center top"}, 0x8121},
      {{L"vcenter", L"top"}, 0x8121},
  };
  for (const Case& c : cases) {
    Label label;
    std::wstring trace;
    for (const std::wstring& align : c.aligns) {
      label.SetAttribute(L"align", align);
      trace += align + L";";
    }
    EXPECT_EQ(label.GetTextStyle(), c.style) << std::string(trace.begin(), trace.end());
  }
}

// On the 300x100 surface, right-aligned ink must end past x 270, centred ink must have its middle
// within 8 of x 150 and within 10 of y 50, and every other case starts left of 30 and above 30.
TEST_F(LabelTest, AlignPlacesTheText) {
  struct Case {
    const char* what;
    std::vector<std::wstring> aligns;
    bool right;     // ink ends near the right edge
    bool centered;  // ink centred both ways
  } cases[] = {
      {"default", {}, false, false},
      {"right", {L"right"}, true, false},
      {"right then vcenter", {L"right", L"vcenter"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Label label;
    label.SetAttribute(L"text", L"OK");
    label.SetAttribute(L"font", std::to_wstring(big_font_));
    label.SetAttribute(L"endellipsis", L"false");
    label.SetAttribute(L"normaltextcolor", L"blue");
    for (const std::wstring& align : c.aligns) label.SetAttribute(L"align", align);
    Surface surface(300, 100, kWhiteBackground);
    PaintOnto(&surface, &label, RECT{0, 0, 300, 100});
    RECT ink = surface.InkBounds(kWhiteBackground, 8);
    ASSERT_GT(ink.right - ink.left, 20) << "nothing drawn";
    EXPECT_EQ(ink.right > 270, c.right) << ink;
    EXPECT_EQ(ink.left < 30, !c.right && !c.centered) << ink;
    if (c.centered) {
      EXPECT_NEAR((ink.left + ink.right) / 2, 150, 8) << ink;
      EXPECT_NEAR((ink.top + ink.bottom) / 2, 50, 10) << ink;
    } else {
      EXPECT_LT(ink.top, 30) << ink;
    }
  }
}

// The probe's width at 2000x2000 room is the unwrapped one-line size every row is judged against.
TEST_F(LabelTest, AutoSizeWrapsAtTheRoomItIsGiven) {
  const std::wstring text = L"one two three four five six seven eight nine ten";
  Label probe;
  probe.SetText(text);
  SIZE one_line = probe.EstimateSize(SIZE{2000, 2000});
  ASSERT_GT(one_line.cx, 100) << "nothing measured";
  ASSERT_GT(one_line.cy, 5);

  struct Case {
    const char* what;
    bool single_line;
    RECT padding;
    int room;  // available width
    bool wraps;
  } cases[] = {
      {"wide room", false, {0, 0, 0, 0}, 2000, false},
      {"narrow room wraps", false, {0, 0, 0, 0}, 0, true},
      {"padding counts against the room", false, {6, 4, 10, 2}, 0, true},
      {"single line never wraps", true, {0, 0, 0, 0}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int padding_x = c.padding.left + c.padding.right;
    int padding_y = c.padding.top + c.padding.bottom;
    // A room of 0 means half the one-line width plus horizontal padding: with one_line.cx 300 and
    // padding 6 + 10, room is 166, leaving 150 for text, so it must wrap unless single line is
    // set.
    int room = c.room ? c.room : one_line.cx / 2 + padding_x;
    Label label;
    label.SetText(text);
    label.SetSingleLine(c.single_line);
    label.SetTextPadding(c.padding);
    SIZE size = label.EstimateSize(SIZE{room, 2000});
    if (c.wraps) {
      EXPECT_EQ(size.cx, room);
      // A wrapped label is as wide as its room and at least two lines plus vertical padding tall,
      // with 4 pixels of slack, and asks to be measured again; an unwrapped one is exactly padding
      // plus one line.
      EXPECT_GE(size.cy, padding_y + 2 * one_line.cy - 4);
      EXPECT_TRUE(label.IsReEstimateSize());
    } else {
      EXPECT_EQ(size.cx, padding_x + one_line.cx);
      EXPECT_EQ(size.cy, padding_y + one_line.cy);
      EXPECT_FALSE(label.IsReEstimateSize());
    }
  }
}

// Hot alpha 128 blends red into blue: red 255 × 127/255 ≈ 0x7F and blue 255 × 128/255 = 0x80,
// giving 0x7F0080. Pushed has no colour of its own and shows hot blue; the disabled colour is used
// when the label is disabled.
TEST_F(LabelTest, TextColourFollowsStateAndFadesToHot) {
  struct Case {
    const char* what;
    ControlStateType state;
    int hot_alpha;
    bool enabled;
    DWORD rgb;
  } cases[] = {
      {"normal", kControlStateNormal, 0, true, 0xFF0000},
      {"hot", kControlStateHot, 255, true, 0x0000FF},
      {"halfway to hot", kControlStateHot, 128, true, 0x7F0080},
      {"pushed falls back to hot", kControlStatePushed, 255, true, 0x0000FF},
      {"disabled", kControlStateDisabled, 0, false, 0x00FF00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Label label;
    label.SetAttribute(L"text", L"HM");
    label.SetAttribute(L"font", std::to_wstring(big_font_));
    label.SetAttribute(L"normaltextcolor", L"red");
    label.SetAttribute(L"hottextcolor", L"blue");
    label.SetAttribute(L"disabledtextcolor", L"green");
    label.SetEnabled(c.enabled);
    label.SetState(c.state);
    label.SetHotAlpha(c.hot_alpha);
    Surface surface(200, 80, kWhiteBackground);
    PaintOnto(&surface, &label, RECT{0, 0, 200, 80});
    RECT ink = surface.InkBounds(kWhiteBackground, 8);
    ASSERT_GT(ink.right - ink.left, 20) << "nothing drawn";
    DWORD darkest = DarkestPixel(surface, ink);
    EXPECT_TRUE(Near(darkest, c.rgb, 24)) << std::hex << darkest << " instead of " << c.rgb;
  }
}

// LabelBox stretches both ways while Label sizes itself automatically, yet the box still draws its
// text attributes like a label.
TEST_F(LabelTest, LabelBoxIsAContainerThatStretches) {
  LabelBox box;
  EXPECT_EQ(box.GetFixedWidth(), kDimensionStretch);
  EXPECT_EQ(box.GetFixedHeight(), kDimensionStretch);
  Label label;
  EXPECT_EQ(label.GetFixedWidth(), kDimensionAuto);
  EXPECT_EQ(label.GetFixedHeight(), kDimensionAuto);
  box.SetAttribute(L"text", L"HM");
  box.SetAttribute(L"font", std::to_wstring(big_font_));
  box.SetAttribute(L"normaltextcolor", L"red");
  Surface surface(200, 80, kWhiteBackground);
  PaintOnto(&surface, &box, RECT{0, 0, 200, 80});
  RECT ink = surface.InkBounds(kWhiteBackground, 8);
  ASSERT_GT(ink.right - ink.left, 20) << "nothing drawn";
  EXPECT_TRUE(Near(DarkestPixel(surface, ink), 0xFF0000, 24));
}

}  // namespace
}  // namespace ui

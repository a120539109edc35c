/*
 * Checks how Control and ImageAttribute read their string attributes: keywords, numbers scaled by
 * the current DPI setting, number lists, booleans, classes and image description strings. The
 * checks also cover how Control::EstimateSize derives an automatic size from an image.
 * Table-driven cases apply their attributes one by one to a fresh control under a given scale,
 * then inspect the result through getters, or through InspectedControl for protected fields. Class
 * tests register class strings with GlobalManager and with a TestWindow, so they can compare
 * precedence and how deep nesting may go. EstimateTest writes solid bitmaps into a temporary
 * folder and points the global resource path there. The path is restored afterwards because it is
 * process-wide state.
 */
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/ui/control/control_test_support.h"
#include "tests/ui/control/test_window.h"
#include "ui/control/control.h"
#include "ui/control/image.h"
#include "tests/ui/render/render_test_support.h"

namespace ui {
namespace {

using ui_test::ControlTest;
using ui_test::TestWindow;
using Attributes = std::vector<std::pair<std::wstring, std::wstring>>;

// Exposes what a control keeps without a public getter.
class InspectedControl : public Control {
 public:
  using Control::border_sizes_;
  using Control::state_images_;
};

TEST_F(ControlTest, AttributeTable) {
  struct Case {
    const char* what;
    // Scale is a percentage passed to SetScale before the control is built, so 150 turns a 30 into
    // 45.
    UINT scale;
    Attributes attributes;
    // Attribute pairs are applied in order, so a later pair can override or be rejected against an
    // earlier one.
    std::function<void(InspectedControl&)> check;
  } cases[] = {
      {"stretch", 100, {{L"width", L"stretch"}, {L"height", L"stretch"}},
       [](InspectedControl& c) {
         EXPECT_EQ(kDimensionStretch, c.GetFixedWidth());
         EXPECT_EQ(kDimensionStretch, c.GetFixedHeight());
       }},
      {"auto", 100, {{L"width", L"auto"}, {L"height", L"auto"}},
       [](InspectedControl& c) {
         EXPECT_EQ(kDimensionAuto, c.GetFixedWidth());
         EXPECT_EQ(kDimensionAuto, c.GetFixedHeight());
       }},
      {"numbers scaled once", 150, {{L"width", L"30"}, {L"height", L"7"}},
       [](InspectedControl& c) {
         EXPECT_EQ(45, c.GetFixedWidth());
         // 7 at 150 percent is 10.5, and the expected 11 shows the result is rounded up.
         EXPECT_EQ(11, c.GetFixedHeight());
       }},
      {"-5 leaves the width alone", 100, {{L"width", L"30"}, {L"width", L"-5"}},
       [](InspectedControl& c) { EXPECT_EQ(30, c.GetFixedWidth()); }},
      {"a bad number reads 0", 100, {{L"width", L"30"}, {L"width", L"wide"}},
       [](InspectedControl& c) { EXPECT_EQ(0, c.GetFixedWidth()); }},
      {"names are case-sensitive", 100, {{L"Width", L"30"}, {L"bogus", L"1"}},
       [](InspectedControl& c) { EXPECT_EQ(kDimensionStretch, c.GetFixedWidth()); }},
      {"min and max", 150,
       {{L"minwidth", L"10"}, {L"minheight", L"-3"}, {L"maxwidth", L"auto"}, {L"maxheight", L"20"}},
       [](InspectedControl& c) {
         EXPECT_EQ(15, c.GetMinWidth());
         // minwidth 10 becomes 15 at 150 percent and maxheight 20 becomes 30, while "auto" stays
         // the auto marker and is not scaled.
         EXPECT_EQ(-1, c.GetMinHeight());  // negative minimums are ignored
         EXPECT_EQ(kDimensionAuto, c.GetMaxWidth());
         EXPECT_EQ(30, c.GetMaxHeight());
       }},
      {"alignment keywords", 100,
       {{L"halign", L"right"}, {L"halign", L"middle"}, {L"valign", L"bottom"}},
       [](InspectedControl& c) {
         // "middle" is not a keyword here, so the earlier "right" is kept.
         EXPECT_EQ(kHorAlignRight, c.GetHorAlignType());  // unknown keyword: unchanged
         EXPECT_EQ(kVerAlignBottom, c.GetVerAlignType());
       }},
      {"margin scaled", 150, {{L"margin", L"10,20,30,40"}},
       [](InspectedControl& c) { EXPECT_EQ((RECT{15, 30, 45, 60}), c.GetMargin()); }},
      {"number list: spaces before numbers, missing ones 0", 100, {{L"margin", L" 1, 2"}},
       [](InspectedControl& c) { EXPECT_EQ((RECT{1, 2, 0, 0}), c.GetMargin()); }},
      {"number list: exactly one separator", 100, {{L"margin", L"1,,2,3"}},
       [](InspectedControl& c) { EXPECT_EQ((RECT{1, 0, 2, 3}), c.GetMargin()); }},
      {"four-number border", 100, {{L"bordersize", L"1,2,3,4"}},
       [](InspectedControl& c) {
         EXPECT_EQ((RECT{1, 2, 3, 4}), c.border_sizes_);
         // A four-number border fills the per-side sizes and leaves the single border size at 0.
         EXPECT_EQ(0, c.GetBorderSize());
       }},
      {"one-number border after four clears the sides", 150,
       {{L"bordersize", L"1,2,3,4"}, {L"bordersize", L"2"}},
       [](InspectedControl& c) {
         EXPECT_EQ((RECT{0, 0, 0, 0}), c.border_sizes_);
         // A single number resets the per-side sizes to zero and sets the uniform size: 2 at 150
         // percent gives 3.
         EXPECT_EQ(3, c.GetBorderSize());
       }},
      {"one side", 100, {{L"topbordersize", L"3"}},
       [](InspectedControl& c) { EXPECT_EQ((RECT{0, 3, 0, 0}), c.border_sizes_); }},
      {"state hot is fully hot at once", 100, {{L"hotcolor", L"red"}, {L"state", L"hot"}},
       [](InspectedControl& c) {
         EXPECT_EQ(kControlStateHot, c.GetState());
         // Setting the hot state through the attribute sets the hot fade alpha straight to its
         // maximum, 255.
         EXPECT_EQ(255, c.GetHotAlpha());
       }},
      {"state normal drops the hot look", 100, {{L"state", L"hot"}, {L"state", L"normal"}},
       [](InspectedControl& c) {
         EXPECT_EQ(kControlStateNormal, c.GetState());
         // Returning to normal also resets the hot alpha to 0.
         EXPECT_EQ(0, c.GetHotAlpha());
       }},
      {"only the exact text true", 100,
       {{L"enabled", L"True"}, {L"mouse", L"1"}, {L"keyboard", L"true"}},
       [](InspectedControl& c) {
         EXPECT_FALSE(c.IsEnabled());
         EXPECT_EQ(kControlStateDisabled, c.GetState());
         EXPECT_FALSE(c.IsMouseEnabled());
         EXPECT_TRUE(c.IsKeyboardEnabled());
       }},
      {"nofocus does not look at its value", 100, {{L"nofocus", L"false"}},
       [](InspectedControl& c) { EXPECT_TRUE(c.IsNoFocus()); }},
      {"colours", 100, {{L"bkcolor", L"  red"}, {L"bkcolor1", L"blue"}, {L"bordercolor", L"green"}},
       [](InspectedControl& c) {
         // bkcolor1 writes the same background colour, so the later "blue" replaces the earlier
         // "red".
         EXPECT_EQ(L"blue", c.GetBkColor());
         EXPECT_EQ(L"green", c.GetBorderColor());
       }},
      {"bkcolor skips leading blanks", 100, {{L"bkcolor", L"  red"}},
       [](InspectedControl& c) { EXPECT_EQ(L"red", c.GetBkColor()); }},
      {"tooltip line breaks", 100, {{L"tooltiptext", L"one<n>two<n>"}},
       [](InspectedControl& c) { EXPECT_EQ(L"one\r\ntwo\r\n", c.GetToolTipText()); }},
      {"render offset scaled", 150, {{L"renderoffset", L"4,6"}},
       [](InspectedControl& c) {
         // The offset 4,6 is scaled to 6,9 at 150 percent.
         EXPECT_EQ(6, c.GetRenderOffset().x);
         EXPECT_EQ(9, c.GetRenderOffset().y);
       }},
      {"alpha not clamped", 100, {{L"alpha", L"300"}},
       [](InspectedControl& c) { EXPECT_EQ(300, c.GetAlpha()); }},
      {"cursor", 100, {{L"cursortype", L"hand"}, {L"cursortype", L"finger"}},
       [](InspectedControl& c) { EXPECT_EQ(kCursorHand, c.GetCursorType()); }},
      {"hot image switches the hot fade on", 100, {{L"hotimage", L"h.png"}},
       [](InspectedControl& c) {
         // Giving a hot image creates a player for the hot animation and marks the control as
         // having a hot state.
         EXPECT_NE(nullptr, c.GetAnimationManager().GetAnimationPlayer(kAnimationHot));
         EXPECT_TRUE(c.HasHotState());
       }},
      {"fadehot false after it switches the fade off", 100,
       {{L"hotcolor", L"red"}, {L"fadehot", L"false"}},
       [](InspectedControl& c) {
         // fadehot false, applied after hotcolor, removes the hot animation player that hotcolor
         // had turned on.
         EXPECT_EQ(nullptr, c.GetAnimationManager().GetAnimationPlayer(kAnimationHot));
       }},
      {"fadealpha hides until played", 100, {{L"fadealpha", L"true"}},
       [](InspectedControl& c) { EXPECT_EQ(0, c.GetAlpha()); }},
      {"name and data id", 100, {{L"name", L"btn_ok"}, {L"dataid", L"42"}},
       [](InspectedControl& c) {
         EXPECT_EQ(L"btn_ok", c.GetName());
         // The data id comes back as a narrow UTF-8 string.
         EXPECT_EQ("42", c.GetUTF8DataID());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetScale(c.scale);
    InspectedControl control;
    // Each case starts from a fresh control, so no state carries over between cases apart from the
    // scale, which is set again per case.
    for (const auto& [name, value] : c.attributes) control.SetAttribute(name, value);
    c.check(control);
  }
}

TEST_F(ControlTest, ClassesApplyInOrderGlobalFirst) {
  TestWindow window;
  GlobalManager::AddClass(L"a", L"bkcolor=\"red\" width=\"10\"");
  GlobalManager::AddClass(L"b", L"bkcolor=\"blue\"");
  GlobalManager::AddClass(L"shared", L"height=\"5\"");
  // The global class of the same name takes precedence, so the height becomes 5 rather than 99.
  window.classes[L"shared"] = L"height=\"99\"";    // the global class wins
  window.classes[L"own"] = L"bordercolor=\"green\"";  // only the window has it
  Control control;
  control.SetWindow(&window);
  // Classes are applied left to right, so b's blue replaces a's red. "own" exists only in the
  // window and still applies, and "missing" is skipped without effect.
  control.SetAttribute(L"class", L"a b shared own missing");
  EXPECT_EQ(L"blue", control.GetBkColor());
  EXPECT_EQ(10, control.GetFixedWidth());
  EXPECT_EQ(5, control.GetFixedHeight());
  EXPECT_EQ(L"green", control.GetBorderColor());
}

// A skin whose class names itself, directly or through another class, used to recurse until
// the stack ran out.
TEST_F(ControlTest, SelfReferencingClassesStop) {
  // "loop" names itself and "ping" and "pong" name each other. Applying them must end, and the
  // attributes of each class are still applied once.
  GlobalManager::AddClass(L"loop", L"class=\"loop\" bkcolor=\"red\"");
  GlobalManager::AddClass(L"ping", L"class=\"pong\" width=\"4\"");
  GlobalManager::AddClass(L"pong", L"class=\"ping\" height=\"6\"");
  Control control;
  control.SetAttribute(L"class", L"loop");
  control.SetAttribute(L"class", L"ping");
  EXPECT_EQ(L"red", control.GetBkColor());
  EXPECT_EQ(4, control.GetFixedWidth());
  EXPECT_EQ(6, control.GetFixedHeight());

  // A chain deeper than the bound: the deepest class applied is the last within it.
  for (int i = 1; i <= Control::kMaxClassDepth + 4; ++i) {
    GlobalManager::AddClass(L"c" + std::to_wstring(i),
                            L"name=\"c" + std::to_wstring(i) + L"\" class=\"c" +
                                std::to_wstring(i + 1) + L"\"");
  }
  control.SetAttribute(L"class", L"c1");
  // Starting from c1, the last class applied is c<kMaxClassDepth>; classes deeper than that are
  // dropped.
  EXPECT_EQ(L"c" + std::to_wstring(Control::kMaxClassDepth), control.GetName());
  // The bound is on nesting, not on use: the control still takes classes afterwards.
  control.SetAttribute(L"class", L"b_missing c1");
  EXPECT_EQ(L"c" + std::to_wstring(Control::kMaxClassDepth), control.GetName());
}

TEST_F(ControlTest, SizeChangesAskForRelayoutOnlyWhenSomethingChanged) {
  TestWindow window;
  Control control;
  control.SetWindow(&window);
  struct Step {
    const wchar_t* name;
    const wchar_t* value;
    // This is the running total of relayout requests the window has received. A step that repeats
    // the current value, a rejected width of -5, or a colour change must leave it where it was.
    int need_updates_after;
  } steps[] = {
      {L"width", L"30", 1},     {L"width", L"30", 1},   {L"width", L"-5", 1},
      {L"height", L"auto", 2},  {L"minwidth", L"3", 3}, {L"minwidth", L"3", 3},
      {L"maxheight", L"50", 4}, {L"margin", L"1,1,1,1", 5}, {L"margin", L"1,1,1,1", 5},
      {L"float", L"true", 6},   {L"float", L"true", 6}, {L"bkcolor", L"red", 6},
  };
  for (const Step& step : steps) {
    control.SetAttribute(step.name, step.value);
    // The wide name is converted character by character into a narrow string only for the failure
    // message.
    EXPECT_EQ(step.need_updates_after, window.need_update_count)
        << "after " << std::string(step.name, step.name + wcslen(step.name));
  }
}

TEST_F(ControlTest, ImageStrings) {
  struct Case {
    const char* what;
    const wchar_t* text;
    std::function<void(const ImageAttribute&)> check;
  } cases[] = {
      {"bare file name", L"logo.png",
       [](const ImageAttribute& a) {
         // Text without a key and quotes is taken whole as the file name. The fade then stays at
         // its default of 255, and no destination is set.
         EXPECT_EQ(L"logo.png", a.file);
         EXPECT_FALSE(a.HasDest());
         EXPECT_EQ(255, a.fade);
       }},
      {"dest scaled by default", L"file='a.png' dest='0,0,16,16'",
       [](const ImageAttribute& a) { EXPECT_EQ((RECT{0, 0, 24, 24}), a.dest); }},
      {"dest before destscale='false' is scaled",
       L"dest='2,2,18,18' destscale='false' file='a.png'",
       [](const ImageAttribute& a) { EXPECT_EQ((RECT{3, 3, 27, 27}), a.dest); }},
      {"dest after destscale='false' is not",
       L"destscale='false' dest='2,2,18,18' file='a.png'",
       [](const ImageAttribute& a) { EXPECT_EQ((RECT{2, 2, 18, 18}), a.dest); }},
      {"every key", L"res='b.png' source='1,2,3,4' corner='5,6,7,8' fade='128' xtiled='true' "
                    L"ytiled='yes' playcount='3'",
       [](const ImageAttribute& a) {
         EXPECT_EQ(L"b.png", a.file);
         EXPECT_EQ((RECT{1, 2, 3, 4}), a.source);  // never scaled
         EXPECT_TRUE(a.HasSource());
         EXPECT_EQ((RECT{5, 6, 7, 8}), a.corner);
         EXPECT_EQ(128, a.fade);
         EXPECT_TRUE(a.xtiled);
         EXPECT_FALSE(a.ytiled);
         EXPECT_EQ(3, a.play_count);
       }},
      {"a missing closing quote ends parsing", L"file='a.png' fade='10",
       [](const ImageAttribute& a) {
         EXPECT_EQ(L"a.png", a.file);
         EXPECT_EQ(255, a.fade);
       }},
      {"a missing opening quote ends parsing", L"file=a.png fade='10'",
       [](const ImageAttribute& a) {
         EXPECT_EQ(L"file=a.png fade='10'", a.file);
         EXPECT_EQ(255, a.fade);
       }},
      {"no space after the quote ends parsing", L"file='a.png',fade='10'",
       [](const ImageAttribute& a) {
         EXPECT_EQ(L"a.png", a.file);
         EXPECT_EQ(255, a.fade);
       }},
      {"blanks around the equals sign", L"file = 'a.png' fade= '10'",
       [](const ImageAttribute& a) {
         EXPECT_EQ(L"a.png", a.file);
         EXPECT_EQ(10, a.fade);
       }},
      {"unknown keys and empty values are skipped", L"file='a.png' colour='red' fade='' dest='1,1,-1,5'",
       [](const ImageAttribute& a) {
         EXPECT_EQ(L"a.png", a.file);
         EXPECT_EQ(255, a.fade);
         EXPECT_FALSE(a.HasDest());  // one value -1 leaves it unset
       }},
  };
  // Every case is parsed at 150 percent, so any scaled rectangle shows a factor of 1.5.
  SetScale(150);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageAttribute attribute;
    attribute.Init(c.text);
    // Init keeps the original text alongside the parsed fields.
    EXPECT_EQ(c.text, attribute.image_string);
    c.check(attribute);
  }
  // A modifier is parsed over a copy with scaling on again until it says otherwise.
  ImageAttribute attribute;
  attribute.Init(L"file='a.png' fade='20'");
  // The modifier is parsed with scaling switched on again, so its own destscale='false' is what
  // keeps this dest unscaled. The fade of 20 from the base string carries over.
  attribute.Modify(L"destscale='false' dest='1,2,3,4'");
  EXPECT_EQ((RECT{1, 2, 3, 4}), attribute.dest);
  EXPECT_EQ(20, attribute.fade);
  // Setting a string starts from the defaults.
  attribute.Init(L"other.png");
  EXPECT_FALSE(attribute.HasDest());
  EXPECT_EQ(255, attribute.fade);
}

class EstimateTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    dir_ = ui::test::MakeTempDir(L"control_estimate");
    // small.bmp is 12 by 7 pixels and wide.bmp is 20 by 9, which are the sizes the estimates below
    // are checked against.
    ui_test::WriteSolidBmp(dir_, L"small.bmp", 12, 7, 0xFF0000);
    ui_test::WriteSolidBmp(dir_, L"wide.bmp", 20, 9, 0x00FF00);
    // The resource path is saved before any test changes it. TearDown puts it back because
    // GlobalManager holds it for the whole process.
    saved_resource_path_ = GlobalManager::GetResourcePath();
  }
  void TearDown() override {
    GlobalManager::SetResourcePath(saved_resource_path_);
    ControlTest::TearDown();
  }
  std::wstring dir_;
  std::wstring saved_resource_path_;
};

TEST_F(EstimateTest, AutoSizes) {
  struct Case {
    const char* what;
    UINT scale;
    Attributes attributes;
    // An axis whose size is fixed reports that size without looking at the image; an axis left at
    // its default reports stretch.
    SIZE expected;
  } cases[] = {
      {"fixed sizes answer at once", 100, {{L"width", L"30"}, {L"bkimage", L"small.bmp"}},
       {30, kDimensionStretch}},
      {"auto without image or text", 100, {{L"width", L"auto"}, {L"height", L"auto"}}, {0, 0}},
      {"auto from the image's pixels", 100,
       {{L"width", L"auto"}, {L"height", L"auto"}, {L"bkimage", L"small.bmp"}}, {12, 7}},
      {"pixels scaled", 150,
       {{L"width", L"auto"}, {L"height", L"auto"}, {L"bkimage", L"small.bmp"}}, {18, 11}},
      {"only the auto dimension", 100,
       {{L"width", L"30"}, {L"height", L"auto"}, {L"bkimage", L"small.bmp"}}, {30, 7}},
      {"a state image when there is no background", 100,
       {{L"width", L"auto"}, {L"height", L"auto"}, {L"hotimage", L"wide.bmp"},
        {L"pushedimage", L"small.bmp"}},
       {20, 9}},
      {"the background image first", 100,
       {{L"width", L"auto"}, {L"height", L"auto"}, {L"normalimage", L"wide.bmp"},
        {L"bkimage", L"small.bmp"}},
       {12, 7}},
      {"a full dest is the size", 150,
       {{L"width", L"auto"}, {L"height", L"auto"},
        {L"bkimage", L"file='small.bmp' dest='0,0,16,16'"}},
       {24, 24}},
      {"a missing file estimates 0", 100,
       {{L"width", L"auto"}, {L"height", L"auto"}, {L"bkimage", L"missing.bmp"}}, {0, 0}},
  };
  // Relative image names are resolved against this folder.
  GlobalManager::SetResourcePath(dir_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetScale(c.scale);
    Control control;
    for (const auto& [name, value] : c.attributes) control.SetAttribute(name, value);
    // The available size of 500 by 500 is larger than any image here, so it does not limit the
    // estimates.
    SIZE size = control.EstimateSize(SIZE{500, 500});
    EXPECT_EQ(c.expected.cx, size.cx);
    EXPECT_EQ(c.expected.cy, size.cy);
  }
}

TEST_F(EstimateTest, DestMakesTheSizeFixedAndFailedLoadsForgetTheImage) {
  GlobalManager::SetResourcePath(dir_);
  Control control;
  control.SetAttribute(L"width", L"auto");
  control.SetAttribute(L"height", L"auto");
  control.SetAttribute(L"bkimage", L"file='small.bmp' dest='0,0,16,16'");
  control.EstimateSize(SIZE{500, 500});
  // The estimate writes the destination's width and height into the fixed sizes, so later layouts
  // no longer treat those axes as automatic.
  EXPECT_EQ(16, control.GetFixedWidth());
  EXPECT_EQ(16, control.GetFixedHeight());

  Control missing;
  missing.SetAttribute(L"width", L"auto");
  missing.SetAttribute(L"bkimage", L"missing.bmp");
  missing.EstimateSize(SIZE{500, 500});
  // An image that fails to load is removed from the control, so its background image reads back
  // empty.
  EXPECT_EQ(L"", missing.GetBkImage());
}

TEST_F(EstimateTest, EstimateIsCachedUntilTheImageChanges) {
  GlobalManager::SetResourcePath(dir_);
  TestWindow window;
  Control control;
  control.SetWindow(&window);
  control.SetAttribute(L"width", L"auto");
  control.SetAttribute(L"height", L"auto");
  control.SetAttribute(L"bkimage", L"small.bmp");
  // The first estimate loads small.bmp, 12 pixels wide.
  EXPECT_EQ(12, control.EstimateSize(SIZE{500, 500}).cx);
  // The file changes on disk and the decoded image is dropped, but the estimate is kept until
  // the control is told that its content changed.
  ui_test::WriteSolidBmp(dir_, L"small.bmp", 30, 7, 0xFF0000);
  control.ClearImageCache();
  EXPECT_EQ(12, control.EstimateSize(SIZE{500, 500}).cx);
  int updates = window.need_update_count;
  // Changing the image of an automatically sized control asks the window for a relayout and drops
  // the cached estimate. The next estimate is then read from wide.bmp.
  control.SetAttribute(L"bkimage", L"wide.bmp");  // auto-sized: a relayout, not just a repaint
  EXPECT_EQ(updates + 1, window.need_update_count);
  EXPECT_EQ(20, control.EstimateSize(SIZE{500, 500}).cx);
}

TEST_F(EstimateTest, RelativeImagesResolveBelowTheWindowsSkinFolder) {
  // The skin folder sits below the temporary folder; the window's resource path is relative to the
  // global one.
  std::wstring skin_dir = dir_ + L"skin\\";
  ::CreateDirectoryW(skin_dir.c_str(), nullptr);
  ui_test::WriteSolidBmp(skin_dir, L"logo.bmp", 5, 3, 0x0000FF);
  GlobalManager::SetResourcePath(dir_);
  TestWindow window;
  window.resource_path = L"skin\\";
  Control in_window;
  in_window.SetWindow(&window);
  Control alone;
  for (Control* control : {&in_window, &alone}) {
    control->SetAttribute(L"width", L"auto");
    control->SetAttribute(L"bkimage", L"logo.bmp");
  }
  EXPECT_EQ(5, in_window.EstimateSize(SIZE{500, 500}).cx);
  // A control with no window resolves the name against the global resource path, where logo.bmp
  // does not exist, so its estimate is 0.
  EXPECT_EQ(0, alone.EstimateSize(SIZE{500, 500}).cx);  // not below the resource root itself
}

}  // namespace
}  // namespace ui

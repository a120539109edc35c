// Scrolling boxes and their bars: ranges that follow the content, line steps, clamping, the
// end kept in view, thumb geometry and dragging, smooth scrolls and the bars' painting.
#include <windows.h>

#include <functional>
#include <memory>

#include "gtest/gtest.h"
#include "tests/ui/box/box_test_support.h"
#include "tests/ui/control/test_window.h"
#include "tests/ui/render/render_test_support.h"
#include "ui/box/scroll_bar.h"
#include "ui/box/scrollable_box.h"
#include "ui/box/vlayout.h"
#include "ui/core/global_manager.h"

namespace {

using ui::kDimensionStretch;
using ui_test::MakeChild;
using ui_test::PlaceBox;

testing::Environment* const gdiplus_environment =
    testing::AddGlobalTestEnvironment(new ui_test::GdiplusEnvironment);

constexpr int S = kDimensionStretch;

// A vertical list 100 pixels high with a vertical bar (10 wide) and rows 30 high.
std::unique_ptr<ui::ScrollableBox> MakeList(int rows) {
  auto box = std::make_unique<ui::ScrollableBox>(new ui::VLayout);
  box->SetAttribute(L"vscrollbar", L"true");
  for (int i = 0; i < rows; ++i) box->Add(MakeChild(S, 30));
  PlaceBox(box.get(), 120, 100);
  return box;
}

TEST(ScrollableBoxTest, BarAppearsWhenTheContentOutgrowsTheViewAndNarrowsIt) {
  auto box = MakeList(2);
  EXPECT_EQ(0, box->GetScrollRange().cy);
  EXPECT_EQ(120, box->GetItemAt(0)->GetWidth());

  for (int i = 0; i < 8; ++i) box->Add(MakeChild(S, 30));
  PlaceBox(box.get(), 120, 100);
  EXPECT_EQ(300 - 100, box->GetScrollRange().cy);
  EXPECT_EQ(110, box->GetItemAt(0)->GetWidth());  // the bar takes 10
  EXPECT_EQ((RECT{110, 0, 120, 100}), box->GetVerticalScrollBar()->GetPos());

  // Floating bars lie over the content.
  box->SetAttribute(L"scrollbarfloat", L"true");
  PlaceBox(box.get(), 120, 100);
  EXPECT_EQ(120, box->GetItemAt(0)->GetWidth());

  // The content fits again: no range, back at the top.
  box->SetScrollPosY(50);
  box->RemoveAll();
  box->Add(MakeChild(S, 30));
  PlaceBox(box.get(), 120, 100);
  EXPECT_EQ(0, box->GetScrollRange().cy);
  EXPECT_EQ(0, box->GetScrollPos().cy);
}

TEST(ScrollableBoxTest, LineStepIsTheScrollUnitAndZeroMeansTwenty) {
  struct Case {
    const wchar_t* unit;
    int step;
    int expected;
  } cases[] = {{L"0", -1, 20}, {L"7", -1, 7}, {L"30", 5, 5}, {L"0", 50, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.unit << " " << c.step);
    auto box = MakeList(10);
    box->SetAttribute(L"vscrollunit", c.unit);
    box->LineDown(c.step, false);
    EXPECT_EQ(c.expected, box->GetScrollPos().cy);
    // The content moved up by the step.
    EXPECT_EQ(-c.expected, box->GetItemAt(0)->GetPos().top);
    box->LineUp(c.step, false);
    EXPECT_EQ(0, box->GetScrollPos().cy);
  }
}

TEST(ScrollableBoxTest, PositionStaysWithinTheRangeAndEachChangeIsAnnounced) {
  auto box = MakeList(10);  // range 200
  int changes = 0;
  box->AttachEvent(ui::kEventScrollChange, [&](ui::EventArgs* args) {
    EXPECT_EQ(box.get(), args->sender);
    return ++changes, true;
  });
  struct Step {
    const char* what;
    std::function<void()> act;
    int expected;
  } steps[] = {
      {"negative", [&] { box->SetScrollPosY(-5); }, 0},
      {"line up at the top", [&] { box->LineUp(-1, false); }, 0},
      {"beyond the range", [&] { box->SetScrollPosY(999); }, 200},
      {"line down at the end", [&] { box->LineDown(-1, false); }, 200},
      {"page up", [&] { box->PageUp(); }, 100},
      {"page down", [&] { box->PageDown(); }, 200},
      {"home", [&] { box->HomeUp(); }, 0},
  };
  int expected_changes = 0;
  int last = 0;
  for (Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(step.expected, box->GetScrollPos().cy);
    if (step.expected != last) ++expected_changes;
    last = step.expected;
    EXPECT_EQ(expected_changes, changes);
  }
}

TEST(ScrollableBoxTest, HoldEndKeepsTheEndInViewWhenTheContentGrows) {
  for (bool hold_end : {true, false}) {
    SCOPED_TRACE(hold_end);
    auto box = MakeList(10);
    box->SetAttribute(L"holdend", hold_end ? L"true" : L"false");
    box->EndDown();
    ASSERT_EQ(200, box->GetScrollPos().cy);
    box->Add(MakeChild(S, 30));
    PlaceBox(box.get(), 120, 100);
    EXPECT_EQ(230, box->GetScrollRange().cy);
    EXPECT_EQ(hold_end ? 230 : 200, box->GetScrollPos().cy);
    // The last row sits at the bottom of the view when held.
    if (hold_end) {
      EXPECT_EQ(100, box->GetItemAt(10)->GetPos().bottom);
    }
  }
}

TEST(ScrollBarTest, ThumbLengthFollowsTheViewWithAMinimum) {
  struct Case {
    int track, range, pos, min_length;
    int offset, length;
  } cases[] = {
      {100, 200, 0, 16, 0, 33},     // view 100 of 300
      {100, 200, 200, 16, 67, 33},  // at the end
      {100, 200, 100, 16, 33, 33},
      {100, 10000, 5000, 16, 42, 16},  // long content: the minimum
      {100, 0, 0, 16, 0, 0},           // nothing to scroll: no thumb
      {20, 500, 0, 30, 0, 20},         // never longer than the track
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.track << " " << c.range << " " << c.pos);
    ui::ThumbGeometry thumb = ui::ComputeThumb(c.track, c.range, c.pos, c.min_length);
    EXPECT_EQ(c.offset, thumb.offset);
    EXPECT_EQ(c.length, thumb.length);
  }
}

TEST(ScrollBarTest, DraggingTheThumbAndClickingTheTrackScrollTheOwner) {
  auto box = MakeList(10);  // range 200, bar 110..120 x 0..100, thumb 33 long
  ui::ScrollBar* bar = box->GetVerticalScrollBar();
  RECT thumb = bar->GetThumbRect();
  ASSERT_EQ((RECT{110, 0, 120, 33}), thumb);

  POINT grab = {115, 10};
  bar->SendEvent(ui::kEventMouseButtonDown, 0, 0, 0, grab);
  EXPECT_TRUE(bar->IsDragging());
  bar->SendEvent(ui::kEventMouseMove, 0, 0, 0, POINT{115, 30});
  // 20 of the thumb's 67 pixels of travel: 20 * 200 / 67.
  EXPECT_EQ(59, box->GetScrollPos().cy);
  EXPECT_EQ(-59, box->GetItemAt(0)->GetPos().top);
  bar->SendEvent(ui::kEventMouseMove, 0, 0, 0, POINT{115, 500});  // far below: the end
  EXPECT_EQ(200, box->GetScrollPos().cy);
  bar->SendEvent(ui::kEventMouseButtonUp, 0, 0, 0, POINT{115, 500});
  EXPECT_FALSE(bar->IsDragging());
  bar->SendEvent(ui::kEventMouseMove, 0, 0, 0, POINT{115, 5});  // no longer dragging
  EXPECT_EQ(200, box->GetScrollPos().cy);

  // A click on the track above the thumb goes a view's length up.
  bar->SendEvent(ui::kEventMouseButtonDown, 0, 0, 0, POINT{115, 5});
  bar->SendEvent(ui::kEventMouseButtonUp, 0, 0, 0, POINT{115, 5});
  EXPECT_EQ(100, box->GetScrollPos().cy);
}

TEST(ScrollBarTest, FreeStandingBarMovesByWheelAndAnnouncesIt) {
  ui::ScrollBar bar;
  bar.SetAttribute(L"range", L"100");
  bar.SetAttribute(L"linesize", L"8");
  bar.SetPos(RECT{0, 0, 10, 50});
  int changes = 0;
  bar.AttachEvent(ui::kEventScrollChange, [&](ui::EventArgs*) { return ++changes, true; });
  bar.SendEvent(ui::kEventMouseScrollWheel, static_cast<WPARAM>(-2 * WHEEL_DELTA));
  EXPECT_EQ(16, bar.GetScrollPos());
  bar.SendEvent(ui::kEventMouseScrollWheel, static_cast<WPARAM>(30));  // a fine notch: one line
  EXPECT_EQ(8, bar.GetScrollPos());
  EXPECT_EQ(2, changes);
  bar.SetScrollRange(5);
  EXPECT_EQ(5, bar.GetScrollPos());
}

// Smooth scrolls start where the view is, and a notch while one runs extends its target.
TEST(ScrollableBoxTest, SmoothScrollStartsAtTheCurrentPosition) {
  auto box = MakeList(10);
  ui::Control* row = box->GetItemAt(0);
  // The wheel over a row climbs to the box: one notch down is a line down.
  row->SendEvent(ui::kEventMouseScrollWheel, static_cast<WPARAM>(-WHEEL_DELTA));
  ui::AnimationPlayer* animation = box->GetScrollAnimation();
  ASSERT_NE(nullptr, animation);
  ASSERT_TRUE(animation->IsPlaying());
  EXPECT_EQ(0, animation->GetStartValue());
  EXPECT_EQ(20, animation->GetEndValue());
  box->LineDown();
  EXPECT_EQ(0, animation->GetStartValue());
  EXPECT_EQ(40, animation->GetEndValue());

  // Moved meanwhile (a drag): the next run starts from there, not from the old start.
  box->GetScrollAnimation()->Stop();
  box->SetScrollPosY(90);
  box->LineUp();
  EXPECT_EQ(90, animation->GetStartValue());
  EXPECT_EQ(70, animation->GetEndValue());
  animation->Stop();
}

TEST(ScrollableBoxTest, BarStyleAndPaddingShapeTheBar) {
  auto box = std::make_unique<ui::ScrollableBox>(new ui::VLayout);
  box->SetAttribute(L"vscrollbarstyle", L"width=\"14\" thumbminlength=\"40\"");
  box->SetAttribute(L"scrollbarpadding", L"0,2,3,4");
  for (int i = 0; i < 10; ++i) box->Add(MakeChild(S, 30));
  PlaceBox(box.get(), 120, 100);
  ui::ScrollBar* bar = box->GetVerticalScrollBar();
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ((RECT{103, 2, 117, 96}), bar->GetPos());
  EXPECT_EQ(40, bar->GetThumbRect().bottom - bar->GetThumbRect().top);
  EXPECT_EQ(106, box->GetItemAt(0)->GetWidth());

  box->SetAttribute(L"vscrollbar", L"false");
  EXPECT_EQ(nullptr, box->GetVerticalScrollBar());
}

TEST(ScrollBarTest, PaintsTheThumbInPlainGreyOrInTheSkinsColours) {
  ui::GlobalManager::AddTextColor(L"scroll_test_thumb", 0xFF204080);
  ui::GlobalManager::AddTextColor(L"scroll_test_rail", 0xFFE0E0E0);
  for (bool skinned : {false, true}) {
    SCOPED_TRACE(skinned);
    auto box = MakeList(10);
    ui::ScrollBar* bar = box->GetVerticalScrollBar();
    if (skinned) {
      bar->SetAttribute(L"thumbnormalcolor", L"scroll_test_thumb");
      bar->SetAttribute(L"railcolor", L"scroll_test_rail");
    }
    box->SetScrollPosY(100);  // thumb at 33..66
    ui_test::Surface surface(120, 100, 0xFFFFFFFF);
    box->AlphaPaint(surface.context(), RECT{0, 0, 120, 100});
    EXPECT_EQ(skinned ? 0xFF204080u : 0xFFC2C2C2u, surface.At(115, 50));
    EXPECT_EQ(skinned ? 0xFFE0E0E0u : 0xFFFFFFFFu, surface.At(115, 10));
    EXPECT_EQ(0xFFFFFFFFu, surface.At(50, 50));  // content without colours
  }
}

}  // namespace

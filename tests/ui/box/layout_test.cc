// Layout arithmetic of the box kinds, on controls without a window: stretch sharing, margins,
// alignment, floating children, grids and the sizes auto boxes ask for.
#include <windows.h>

#include <memory>
#include <vector>

#include "gtest/gtest.h"
#include "tests/ui/box/box_test_support.h"
#include "tests/ui/render/render_test_support.h"
#include "ui/box/box.h"
#include "ui/box/hlayout.h"
#include "ui/box/tile_layout.h"
#include "ui/box/vlayout.h"

namespace {

using ui::kDimensionAuto;
using ui::kDimensionStretch;
using ui_test::AddChildren;
using ui_test::MakeChild;
using ui_test::PlaceBox;

// Shorthand for kDimensionStretch, so the case tables below stay narrow.
constexpr int S = kDimensionStretch;

// The share is the space left after the fixed part, divided by the stretch count, and the
// remainder is what that division leaves over. For example, 301 - 0 over 3 gives 100 with 1 left.
// An overfull row reports its shortfall as a negative remainder (100 - 150 gives -50), and a zero
// count yields 0 and 0 rather than the 80 pixels left.
TEST(StretchShareTest, SharesTheRestAndGivesLeftoverPixelsToTheFirst) {
  struct Case {
    int length, fixed, count, share, remainder;
  } cases[] = {
      {300, 0, 3, 100, 0},  {301, 0, 3, 100, 1},  {302, 0, 3, 100, 2},
      {300, 90, 2, 105, 0}, {100, 150, 2, 0, -50},  // overfull: nothing to share
      {300, 220, 0, 0, 0},                            // no stretch children: nothing shared
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " " << c.fixed << " " << c.count);
    // Arguments are the available length, the summed fixed length, and the number of stretch
    // children.
    ui::StretchShare share = ui::ComputeStretchShare(c.length, c.fixed, c.count);
    EXPECT_EQ(c.share, share.share);
    EXPECT_EQ(c.remainder, share.remainder);
  }
}

// With 302 pixels the remainder is 2, so the first two children are one pixel wider (101, 101,
// 100).
TEST(HLayoutTest, StretchChildrenShareTheWidthFirstOnesTakeTheSparePixels) {
  struct Case {
    int width;
    std::vector<int> widths;
  } cases[] = {{300, {100, 100, 100}}, {301, {101, 100, 100}}, {302, {101, 101, 100}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    ui::HBox box;
    auto children = AddChildren(&box, {MakeChild(S, S), MakeChild(S, S), MakeChild(S, S)});
    PlaceBox(&box, c.width, 40);
    // x accumulates the expected widths, so each child's expected left edge is the sum of the
    // widths before it.
    int x = 0;
    for (size_t i = 0; i < children.size(); ++i) {
      EXPECT_EQ((RECT{x, 0, x + c.widths[i], 40}), children[i]->GetPos()) << "child " << i;
      x += c.widths[i];
    }
  }
}

// The 10-pixel margin falls only between children: the first spans 0..50, the second starts at 50
// + 10 = 60 and ends at 60 + 60 = 120.
TEST(HLayoutTest, ChildMarginSeparatesFixedChildrenAndCountsInTheUsedWidth) {
  ui::HBox box;
  box.SetAttribute(L"childmargin", L"10");
  auto children = AddChildren(&box, {MakeChild(50, 20), MakeChild(60, 20)});
  PlaceBox(&box, 300, 40);
  EXPECT_EQ(0, children[0]->GetPos().left);
  EXPECT_EQ(60, children[1]->GetPos().left);
  EXPECT_EQ(120, children[1]->GetPos().right);

  // Calling ArrangeChild directly returns the size the children use: width 50 + 10 + 60 = 120, and
  // height that of the taller child, 20.
  SIZE used = box.GetLayout()->ArrangeChild({children[0], children[1]}, RECT{0, 0, 300, 40});
  EXPECT_EQ(120, used.cx);
  EXPECT_EQ(20, used.cy);
}

// A title bar row: a logo, a label and a button, none of which stretches. Sharing the spare
// width used to divide by the number of stretch children, which is 0 here.
TEST(HLayoutTest, RowWithoutStretchChildrenKeepsFixedWidths) {
  // No child stretches, so each keeps its fixed width and height at the top edge, and the spare 80
  // pixels (300 - 220) stay empty at the right.
  ui::HBox box;
  auto children = AddChildren(&box, {MakeChild(40, 40), MakeChild(100, 20), MakeChild(80, 30)});
  PlaceBox(&box, 300, 40);
  EXPECT_EQ((RECT{0, 0, 40, 40}), children[0]->GetPos());
  EXPECT_EQ((RECT{40, 0, 140, 20}), children[1]->GetPos());
  EXPECT_EQ((RECT{140, 0, 220, 30}), children[2]->GetPos());

  // The same holds for a column: the second row starts below the 40-pixel first row and keeps its
  // own 20-pixel height.
  ui::VBox column;
  auto rows = AddChildren(&column, {MakeChild(40, 40), MakeChild(100, 20)});
  PlaceBox(&column, 100, 300);
  EXPECT_EQ((RECT{0, 40, 100, 60}), rows[1]->GetPos());
}

// The fixed heights (100 + 100) already exceed the 150 available, so each stretch child gets zero
// height. The children continue past the box's bottom edge, and the last one sits at 200.
TEST(VLayoutTest, OverfullColumnGivesStretchChildrenNoHeight) {
  ui::VBox box;
  auto children = AddChildren(&box, {MakeChild(S, 100), MakeChild(S, S), MakeChild(S, 100),
                                     MakeChild(S, S)});
  PlaceBox(&box, 50, 150);
  EXPECT_EQ((RECT{0, 100, 50, 100}), children[1]->GetPos());
  EXPECT_EQ((RECT{0, 200, 50, 200}), children[3]->GetPos());
  EXPECT_EQ(100, children[2]->GetPos().top);
}

TEST(LayoutTest, CentringWithAnOddLeftoverLeavesTheExtraPixelAfterTheChild) {
  // Leftover 51 (horizontal) or 31 (vertical): 25 or 15 before the child, the odd pixel after.
  ui::VBox vbox;
  ui::Control* in_column = MakeChild(50, 10);
  in_column->SetAttribute(L"halign", L"center");
  vbox.Add(in_column);
  PlaceBox(&vbox, 101, 100);
  EXPECT_EQ(25, in_column->GetPos().left);

  ui::HBox hbox;
  ui::Control* in_row = MakeChild(10, 20);
  in_row->SetAttribute(L"valign", L"center");
  hbox.Add(in_row);
  PlaceBox(&hbox, 100, 51);
  EXPECT_EQ(15, in_row->GetPos().top);

  ui::Box overlap;
  ui::Control* both = MakeChild(50, 20);
  both->SetAttribute(L"halign", L"center");
  both->SetAttribute(L"valign", L"center");
  overlap.Add(both);
  PlaceBox(&overlap, 101, 51);
  // In the overlapping box each axis is centred on its own: 51 leftover gives 25 to the left, and
  // 31 leftover gives 15 above.
  EXPECT_EQ((RECT{25, 15, 75, 35}), both->GetPos());
}

// The margin reads left, top, right, bottom. Right alignment puts the float's right edge at 305 -
// 8 = 297 and its left edge at 297 - 30 = 267, and its top at 5 + 10 = 15. The siblings ignore the
// float: the stretch child gets the whole 300 - 50 = 250.
TEST(LayoutTest, FloatingChildIsPlacedInTheWholeContentRectWithoutMovingSiblings) {
  ui::HBox box;
  box.SetAttribute(L"padding", L"5,5,5,5");
  ui::Control* floating = MakeChild(30, 40);
  floating->SetAttribute(L"float", L"true");
  floating->SetAttribute(L"margin", L"0,10,8,0");
  floating->SetAttribute(L"halign", L"right");
  auto children = AddChildren(&box, {floating, MakeChild(50, 20), MakeChild(S, 20)});
  PlaceBox(&box, 310, 110);
  // Content rect 5..305 x 5..105; the float's margin and right alignment place it.
  EXPECT_EQ((RECT{267, 15, 297, 55}), floating->GetPos());
  EXPECT_EQ((RECT{5, 5, 55, 25}), children[1]->GetPos());
  EXPECT_EQ((RECT{55, 5, 305, 25}), children[2]->GetPos());
}

// In the plain box every child is placed in the full rect. The stretch child loses its margins on
// each side (100 - 3 = 97, 50 - 4 = 46), and the 20x10 child is pushed to the bottom-right corner.
TEST(LayoutTest, OverlappingChildrenTakeMarginsAndStretchToTheRect) {
  ui::Box box;
  ui::Control* stretched = MakeChild(S, S);
  stretched->SetAttribute(L"margin", L"1,2,3,4");
  ui::Control* bottom_right = MakeChild(20, 10);
  bottom_right->SetAttribute(L"halign", L"right");
  bottom_right->SetAttribute(L"valign", L"bottom");
  AddChildren(&box, {stretched, bottom_right});
  PlaceBox(&box, 100, 50);
  EXPECT_EQ((RECT{1, 2, 97, 46}), stretched->GetPos());
  EXPECT_EQ((RECT{80, 40, 100, 50}), bottom_right->GetPos());
}

// The padding adds 1 + 3 = 4 across and 2 + 4 = 6 down. The flowing boxes sum along their axis and
// take the maximum across it, while the overlapping box takes the maximum on both axes and adds no
// child margin.
TEST(LayoutTest, AutoBoxesAskForTheirChildrenPlusPadding) {
  struct Case {
    const char* kind;
    ui::Box* box;
    SIZE expected;
  };
  // Children 50x20 and 60x30 with margin 0,0,0,0 and 10 between them in the flowing layouts.
  ui::HBox hbox;
  ui::VBox vbox;
  ui::Box plain;
  ui::Box empty;
  Case cases[] = {{"hbox", &hbox, {50 + 10 + 60 + 4, 30 + 6}},
                  {"vbox", &vbox, {60 + 4, 20 + 10 + 30 + 6}},
                  {"overlap", &plain, {60 + 4, 30 + 6}},
                  // No visible child: far below zero, so a parent treats the box as empty.
                  {"empty overlap", &empty, {-9999 + 4, -9999 + 6}}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.kind);
    c.box->SetAttribute(L"padding", L"1,2,3,4");
    c.box->SetAttribute(L"childmargin", L"10");
    c.box->SetFixedWidth(kDimensionAuto, false, false);
    c.box->SetFixedHeight(kDimensionAuto, false, false);
    // The empty case gets no children, so its estimate reflects the no-visible-child value.
    if (c.box != &empty) AddChildren(c.box, {MakeChild(50, 20), MakeChild(60, 30)});
    // The available size of 500x500 is larger than any case needs, so the expected sizes come from
    // the children alone.
    SIZE size = c.box->EstimateSize(SIZE{500, 500});
    EXPECT_EQ(c.expected.cx, size.cx);
    EXPECT_EQ(c.expected.cy, size.cy);
  }
}

// An item width of 100 fits twice in 250, giving two columns of 125 each. The fourth child, 100
// wide, is centred in the cell 125..250 with 25 spare, so 12 goes before it (137..237).
TEST(TileLayoutTest, ItemWidthGivesTheColumnsAndCellsShareTheWidth) {
  ui::TileBox box;
  box.SetAttribute(L"itemsize", L"100,30");
  auto children =
      AddChildren(&box, {MakeChild(S, 30), MakeChild(S, 30), MakeChild(S, 30), MakeChild(100, 30)});
  PlaceBox(&box, 250, 200);
  EXPECT_EQ((RECT{0, 0, 125, 30}), children[0]->GetPos());
  EXPECT_EQ((RECT{125, 0, 250, 30}), children[1]->GetPos());
  EXPECT_EQ((RECT{0, 30, 125, 60}), children[2]->GetPos());
  // A narrower child is centred in its cell.
  EXPECT_EQ((RECT{137, 30, 237, 60}), children[3]->GetPos());
}

// Since 302 = 3 * 100 + 2, the first two cells get one extra pixel each. Row one is 30 tall, so
// the 10-high child is centred at 10..20. Row two starts at 30 + 4 = 34 and is as tall as its only
// child, 20.
TEST(TileLayoutTest, SparePixelsGoToTheFirstCellsAndRowsAreAsTallAsTheirTallestChild) {
  ui::TileBox box;
  box.SetAttribute(L"columns", L"3");
  box.SetAttribute(L"columns", L"0");  // ignored: still three columns
  box.SetAttribute(L"childmargin", L"4");
  auto children = AddChildren(&box, {MakeChild(S, 10), MakeChild(S, 30), MakeChild(S, S),
                                     MakeChild(S, 20)});
  PlaceBox(&box, 302, 200);
  // Cells 101, 101, 100 wide; inner sides give up 2 pixels each.
  EXPECT_EQ((RECT{0, 10, 99, 20}), children[0]->GetPos());
  // The middle cell spans 101..202, and giving up 2 on each inner side leaves 103..200.
  EXPECT_EQ((RECT{103, 0, 200, 30}), children[1]->GetPos());
  EXPECT_EQ((RECT{204, 0, 302, 30}), children[2]->GetPos());  // stretches to the row height
  EXPECT_EQ((RECT{0, 34, 99, 54}), children[3]->GetPos());

  auto* layout = static_cast<ui::TileLayout*>(box.GetLayout());
  EXPECT_EQ(3, layout->GetColumns());
  SIZE used = layout->ArrangeChild({children[0], children[1], children[2], children[3]},
                                   RECT{0, 0, 302, 200});
  EXPECT_EQ(302, used.cx);
  EXPECT_EQ(30 + 4 + 20, used.cy);
}

// A grid whose width is not fixed (stretch, auto) or is narrower than one item still has one
// column, and an empty grid is only its padding. Both used to divide by zero columns.
TEST(TileLayoutTest, AutoHeightOfAGridWithoutFixedWidthOrChildren) {
  // The vertical padding is 5 + 7 = 12, and the item is 100 by 30 with 4 between rows.
  struct Case {
    const char* name;
    int box_width;
    int children;
    int expected_height;
  } cases[] = {
      {"stretch, no children", S, 0, 5 + 7},
      {"auto, no children", kDimensionAuto, 0, 5 + 7},
      {"stretch, three children", S, 3, 3 * 30 + 2 * 4 + 5 + 7},
      {"narrower than an item", 50, 2, 2 * 30 + 4 + 5 + 7},
      {"two columns", 250, 3, 2 * 30 + 4 + 5 + 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::TileBox box;
    box.SetAttribute(L"itemsize", L"100,30");
    box.SetAttribute(L"padding", L"1,5,3,7");
    box.SetAttribute(L"childmargin", L"4");
    box.SetFixedWidth(c.box_width, false, false);
    box.SetFixedHeight(kDimensionAuto, false, false);
    for (int i = 0; i < c.children; ++i) box.Add(MakeChild(S, 30));
    // Only the height is checked. In the stretch case with three children it comes to 3 * 30 + 2 *
    // 4 + 12 = 110.
    EXPECT_EQ(c.expected_height, box.EstimateSize(SIZE{400, 400}).cy);
  }
}

// The hidden 50-wide child is skipped entirely, so the two stretch children split all 200 pixels
// from the left edge.
TEST(LayoutTest, InvisibleChildrenTakeNoRoom) {
  ui::HBox box;
  auto children = AddChildren(&box, {MakeChild(50, 20), MakeChild(S, 20), MakeChild(S, 20)});
  children[0]->SetVisible(false);
  PlaceBox(&box, 200, 20);
  EXPECT_EQ((RECT{0, 0, 100, 20}), children[1]->GetPos());
  EXPECT_EQ((RECT{100, 0, 200, 20}), children[2]->GetPos());
}

}  // namespace

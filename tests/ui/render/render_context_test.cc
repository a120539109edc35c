// Drawing on the off-screen surface through Wine's GDI and GDI+, checked pixel by pixel.
#include "ui/render/render_context.h"

#include <shlwapi.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/ui/core/test_files.h"
#include "tests/ui/render/render_test_support.h"
#include "ui/core/dpi_manager.h"
#include "ui/core/global_manager.h"
#include "ui/core/image_decoder.h"
#include "ui/render/render_factory.h"

namespace {

using ui_test::MakeImage;
using ui_test::Near;
using ui_test::Surface;

// GDI+ for every test of this program.
testing::Environment* const gdiplus_environment =
    testing::AddGlobalTestEnvironment(new ui_test::GdiplusEnvironment);

// Colours are ARGB words, with alpha in the top byte and then red, green and blue. This is the
// layout Surface::At returns and the tests compare against.
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kBlue = 0xFF0000FF;
constexpr DWORD kGreen = 0xFF00FF00;

// Every pixel of the 4-pixel corners differs; edges and middle are plain colours.
DWORD NineGridPixel(int x, int y) {
  // The image is 20x20 with 4-pixel insets on every side. So x 0..3 is the left column, x 16..19
  // the right column, and 4..15 the stretchable middle; y is split the same way.
  bool left = x < 4, right = x >= 16, top = y < 4, bottom = y >= 16;
  if ((left || right) && (top || bottom)) {
    // A worked example: x=16, y=0 gives red 16*12+1=193 (0xC1), green 1 and blue 0x40, so
    // 0xFFC10140. The largest coordinate, 19, gives 229, so each channel stays within its byte.
    return 0xFF000000 | (x * 12 + 1) << 16 | (y * 12 + 1) << 8 | 0x40;
  }
  // Edges are tested after corners, so a corner pixel never falls through to an edge colour.
  if (top) return 0xFF102030;
  if (bottom) return 0xFF405060;
  if (left) return 0xFF708090;
  if (right) return 0xFFA0B0C0;
  return 0xFF33CC66;
}

// The destination is 100x30 at (10,10) with 4-pixel insets. The corners must copy exactly, and
// everything else may only stretch along one axis.
TEST(RenderContextTest, NineGridKeepsCornersAndStretchesOnlyTheMiddle) {
  Surface surface(120, 50, kWhite);
  auto image = MakeImage(20, 20, NineGridPixel);
  const RECT dest = {10, 10, 110, 40};  // 100 x 30
  surface.context()->DrawImage(dest, image->GetBitmap(), false, dest, {0, 0, 20, 20},
                               {4, 4, 4, 4});

  // Corners: exact copies, never resampled.
  const POINT corners[] = {{0, 0}, {16, 0}, {0, 16}, {16, 16}};
  // Each corner keeps its 4x4 size, pinned to the destination edges: 110-4=106 and 40-4=36.
  const POINT placed[] = {{10, 10}, {106, 10}, {10, 36}, {106, 36}};
  for (int c = 0; c < 4; ++c) {
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(surface.At(placed[c].x + x, placed[c].y + y),
                  NineGridPixel(corners[c].x + x, corners[c].y + y))
            << "corner " << c << " pixel " << x << "," << y;
      }
    }
  }
  // Edges stretched along their length only, the middle 12x12 over 92x22.
  struct {
    int x, y;
    DWORD expected;
  } checks[] = {{14, 10, 0xFF102030}, {60, 13, 0xFF102030}, {105, 12, 0xFF102030},
                {60, 36, 0xFF405060}, {60, 39, 0xFF405060}, {10, 14, 0xFF708090},
                {13, 35, 0xFF708090}, {106, 25, 0xFFA0B0C0}, {109, 14, 0xFFA0B0C0},
                {15, 15, 0xFF33CC66}, {60, 25, 0xFF33CC66}, {104, 34, 0xFF33CC66}};
  for (const auto& check : checks) {
    // Edges and middle are compared through Near with a tolerance of 2, because stretching may
    // resample. The corners above use exact equality.
    EXPECT_TRUE(Near(ui_test::Rgb(surface.At(check.x, check.y)), ui_test::Rgb(check.expected), 2))
        << check.x << "," << check.y << ": " << std::hex << surface.At(check.x, check.y);
  }
  // Nothing outside the destination.
  EXPECT_EQ(surface.InkBounds(kWhite), (RECT{10, 10, 110, 40}));
}

// At a 150 scale the 4-pixel source insets should cover 4*1.5=6 screen pixels. The middle
// therefore starts at x=6, y=6 and ends before 94 and 34.
TEST(RenderContextTest, NineGridCornersTakeTheDpiScaleOnScreen) {
  ui::DpiManager* dpi = ui::DpiManager::GetInstance();
  // Adapting must be switched on for the scale to reach DrawImage at all.
  dpi->SetAdaptDpi(true);
  dpi->SetScale(150);
  Surface surface(100, 40, kWhite);
  auto image = MakeImage(20, 20, NineGridPixel);
  const RECT dest = {0, 0, 100, 40};
  surface.context()->DrawImage(dest, image->GetBitmap(), false, dest, {0, 0, 20, 20},
                               {4, 4, 4, 4});
  // This puts the scale back to 100 and adapting off right after drawing and before any
  // expectation. The setting lives on the object GetInstance returns, not on this surface.
  dpi->SetScale(100);
  dpi->SetAdaptDpi(false);
  // The 4-pixel corners cover 6 pixels on screen; the middle starts after them.
  EXPECT_NE(ui_test::Rgb(surface.At(5, 5)), ui_test::Rgb(0xFF33CC66)) << "still the corner";
  // (94,34) is the first pixel of the bottom-right corner: 100-6=94 and 40-6=34.
  EXPECT_NE(ui_test::Rgb(surface.At(94, 34)), ui_test::Rgb(0xFF33CC66)) << "still the corner";
  EXPECT_TRUE(Near(ui_test::Rgb(surface.At(7, 7)), 0x33CC66, 2)) << std::hex << surface.At(7, 7);
  EXPECT_TRUE(Near(ui_test::Rgb(surface.At(92, 32)), 0x33CC66, 2));
  // Row 5 is the last of the 6 scaled top-edge rows, and row 6 below it is already the middle.
  EXPECT_TRUE(Near(ui_test::Rgb(surface.At(50, 5)), 0x102030, 2)) << "top edge 6 high";
  EXPECT_TRUE(Near(ui_test::Rgb(surface.At(50, 6)), 0x33CC66, 2));
}

// Each pixel of the 10x10 tile is unique.
DWORD TilePixel(int x, int y) { return 0xFF000000 | (x * 20 + 5) << 16 | (y * 20 + 5) << 8; }

// The 25-pixel destination holds two whole 10-pixel tiles and a third cut to 5 pixels in each
// direction.
TEST(RenderContextTest, TilingRepeatsThePieceAndCutsTheLastTiles) {
  Surface surface(40, 40, kWhite);
  auto image = MakeImage(10, 10, TilePixel);
  const RECT dest = {5, 5, 30, 30};  // 25 x 25: tiles of 10, 10 and 5
  surface.context()->DrawImage(dest, image->GetBitmap(), false, dest, {0, 0, 10, 10},
                               {0, 0, 0, 0}, 255, true, true);
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 25; ++x) {
      // Tiles are plain copies, so exact equality must hold, with x%10 picking the source column.
      // ASSERT stops at the first mismatch instead of reporting up to 625 failures.
      ASSERT_EQ(surface.At(5 + x, 5 + y), TilePixel(x % 10, y % 10)) << x << "," << y;
    }
  }
  EXPECT_EQ(surface.InkBounds(kWhite), dest);
}

TEST(RenderContextTest, SingleDirectionTilingStretchesTheOther) {
  struct {
    bool xtiled;
    // The image varies only along the tiled axis. Stretching the other axis therefore cannot
    // change any pixel value, and only the tiling is under test.
    std::function<DWORD(int, int)> pixel;  // plain along the stretched direction
    int along;                             // the tiled coordinate: 0 x, 1 y
  } cases[] = {
      {true, [](int x, int) { return TilePixel(x, 0); }, 0},
      {false, [](int, int y) { return TilePixel(0, y); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xtiled ? "xtiled" : "ytiled");
    Surface surface(40, 40, kWhite);
    auto image = MakeImage(10, 10, c.pixel);
    const RECT dest = {5, 5, 30, 25};  // 25 x 20 when x-tiled
    const RECT dest_y = {5, 5, 25, 30};  // 20 x 25 when y-tiled
    // The used rectangle is 25 pixels long on the tiled axis (tiles of 10, 10 and 5) and 20 on the
    // stretched one, which is twice the 10-pixel image.
    const RECT& used = c.xtiled ? dest : dest_y;
    surface.context()->DrawImage(used, image->GetBitmap(), false, used, {0, 0, 10, 10},
                                 {0, 0, 0, 0}, 255, c.xtiled, !c.xtiled);
    for (int y = 0; y < used.bottom - used.top; ++y) {
      for (int x = 0; x < used.right - used.left; ++x) {
        // For example, x=13 on the x-tiled case maps to source column 3 of the second tile.
        int tiled = (c.along == 0 ? x : y) % 10;
        DWORD expected = c.along == 0 ? TilePixel(tiled, 0) : TilePixel(0, tiled);
        // Near allows for filtering along the stretched axis even though the image is constant
        // there.
        ASSERT_TRUE(Near(ui_test::Rgb(surface.At(used.left + x, used.top + y)),
                         ui_test::Rgb(expected), 2))
            << x << "," << y << ": " << std::hex << surface.At(used.left + x, used.top + y);
      }
    }
    EXPECT_EQ(surface.InkBounds(kWhite), used);
  }
}

TEST(RenderContextTest, ImagePiecesBlendOrReplaceAsTheImageAsks) {
  struct {
    const char* name;
    DWORD source_pixel;  // premultiplied
    bool has_alpha;
    BYTE fade;
    bool stretched;
    bool transparent_context;
    // The expected values are worked over red 0xFFFF0000. For instance, blue faded to 128 leaves
    // red at 255*(1-128/255)≈127 (0x7F) and adds blue 128 (0x80), giving 0xFF7F0080.
    DWORD expected;  // over opaque red
  } cases[] = {
      {"opaque stretched copy replaces", kBlue, false, 255, true, false, 0x000000FF},
      {"opaque stretched blend on a transparent surface", kBlue, false, 255, true, true, kBlue},
      {"opaque same-size copy replaces", kBlue, false, 255, false, false, kBlue},
      {"fade blends", kBlue, false, 128, true, false, 0xFF7F0080},
      {"alpha image blends per pixel", 0x80000080, true, 255, true, false, 0xFF7F0080},
      {"alpha image at same size blends", 0x80000080, true, 255, false, false, 0xFF7F0080},
      {"fade and alpha multiply", 0x80000080, true, 128, false, false, 0xFFBF0040},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Surface surface(30, 30, kRed);
    // A transparent context switches even an opaque stretched image to the blending path. That
    // path keeps the alpha at 0xFF instead of the 0 left by the plain stretch.
    surface.context()->SetRenderTransparent(c.transparent_context);
    auto image = MakeImage(10, 10, [&](int, int) { return c.source_pixel; });
    // The 30x30 destination triples the 10x10 image; the 10x10 one draws it at the same size.
    RECT dest = c.stretched ? RECT{0, 0, 30, 30} : RECT{0, 0, 10, 10};
    surface.context()->DrawImage(dest, image->GetBitmap(), c.has_alpha, dest, {0, 0, 10, 10},
                                 {0, 0, 0, 0}, c.fade);
    // The alpha byte tells the paths apart: a plain stretch (GDI) leaves it 0, a blend keeps
    // the image's.
    EXPECT_TRUE(Near(surface.At(5, 5), c.expected, 2)) << std::hex << surface.At(5, 5);
  }
}

// A GIF whose left half is index 0 (green, or transparent) and right half blue, decoded by
// GDI+ the way skin images are: GDI+ reports a palette format without alpha for it.
std::unique_ptr<ui::ImageInfo> DecodeHalfBlueGif(int transparent_index) {
  // This is a 4x2 picture in row order. Columns 0-1 of both rows use palette index 0 (green) and
  // columns 2-3 use index 1 (blue).
  std::vector<unsigned char> indices = {0, 0, 1, 1, 0, 0, 1, 1};
  std::string gif =
      ui::test::MakeGif(4, 2, {0x00FF00, 0x0000FF}, {{indices, -1, transparent_index}});
  IStream* stream = ::SHCreateMemStream(reinterpret_cast<const BYTE*>(gif.data()),
                                        static_cast<UINT>(gif.size()));
  // A failed stream yields nullptr, which the test's ASSERT_TRUE reports.
  if (!stream) return nullptr;
  std::unique_ptr<ui::ImageInfo> image = ui::DecodeImageFromStream(stream);
  // This releases only this function's reference, on both the success and the failure path of the
  // decode.
  stream->Release();
  return image;
}

TEST(RenderContextTest, TransparentIndexLetsTheBackgroundThrough) {
  // Without a transparent index every pixel is opaque, so the decoder must not flag alpha. That
  // rules out alpha being set for every GIF regardless of content.
  std::unique_ptr<ui::ImageInfo> opaque = DecodeHalfBlueGif(-1);
  ASSERT_TRUE(opaque);
  EXPECT_FALSE(opaque->has_alpha) << "all pixels opaque";
  std::unique_ptr<ui::ImageInfo> image = DecodeHalfBlueGif(0);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->frames.size(), 1u);
  EXPECT_TRUE(image->has_alpha);
  struct {
    const char* name;
    DWORD background;
    bool transparent_context;
    BYTE fade;
    int scale;
    // The faded case blends half-strength blue over red into 0xFF7F0080. On a transparent black
    // surface the same fade leaves a premultiplied 0x80000080.
    DWORD expected_opaque;  // where the image is blue
  } cases[] = {
      {"unscaled", kRed, false, 255, 1, kBlue},
      {"faded", kRed, false, 128, 1, 0xFF7F0080},
      {"stretched", kRed, false, 255, 3, kBlue},
      {"on a transparent surface", 0x00000000, true, 255, 1, kBlue},
      {"faded on a transparent surface", 0x00000000, true, 128, 1, 0x80000080},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Surface surface(20, 10, c.background);
    surface.context()->SetRenderTransparent(c.transparent_context);
    // The scale multiplies the 4x2 source. Scale 3 gives a 12x6 destination, which takes the
    // stretched path.
    const RECT dest = {0, 0, 4 * c.scale, 2 * c.scale};
    surface.context()->DrawImage(dest, image->frames[0], image->has_alpha, dest, {0, 0, 4, 2},
                                 {0, 0, 0, 0}, c.fade);
    // The left column is the transparent index, the right one blue, in every row.
    for (int y = 0; y < 2 * c.scale; ++y) {
      // Transparent pixels must leave the background bit-for-bit unchanged, including its alpha
      // byte, so exact equality is used rather than Near.
      EXPECT_EQ(surface.At(0, y), c.background) << "transparent at row " << y << ": "
                                                << std::hex << surface.At(0, y);
      // 4*scale-1 is the destination's rightmost column, for example 11 at scale 3, which always
      // comes from blue index 1.
      DWORD blue = surface.At(4 * c.scale - 1, y);
      EXPECT_TRUE(Near(blue, c.expected_opaque, 2)) << "row " << y << ": " << std::hex << blue;
    }
  }
}

TEST(RenderContextTest, NegativeCornersDrawAsNoCorners) {
  // A broken skin's negative insets must not shift pieces outside the image or the dest.
  auto image = MakeImage(10, 10, [](int x, int y) { return TilePixel(x, y); });
  const RECT dest = {10, 10, 30, 30};
  // The first entry has every inset negative. The second mixes negative left and right insets with
  // zero top and bottom.
  const RECT negative[] = {{-5, -5, -5, -5}, {-3, 0, -1, 0}};
  for (bool has_alpha : {false, true}) {
    // The reference is the same draw with zero insets. Negative insets must give an identical
    // result, with and without alpha.
    Surface plain(40, 40, kWhite);
    plain.context()->DrawImage(dest, image->GetBitmap(), has_alpha, dest, {0, 0, 10, 10},
                               {0, 0, 0, 0});
    for (const RECT& corners : negative) {
      SCOPED_TRACE(testing::Message() << "alpha " << has_alpha << " corners " << corners);
      Surface surface(40, 40, kWhite);
      surface.context()->DrawImage(dest, image->GetBitmap(), has_alpha, dest, {0, 0, 10, 10},
                                   corners);
      EXPECT_EQ(surface.InkBounds(kWhite), dest);
      int differing = 0;
      for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) differing += surface.At(x, y) != plain.At(x, y);
      }
      // Any pixel that differs from the zero-inset draw counts, and the count must stay at zero.
      EXPECT_EQ(differing, 0);
    }
  }
}

TEST(RenderContextTest, ImageOutsideThePaintRectIsNotDrawn) {
  Surface surface(40, 40, kWhite);
  auto image = MakeImage(10, 10, [](int, int) { return kBlue; });
  // The two rectangles passed here do not overlap, so the blue image must land nowhere.
  surface.context()->DrawImage({20, 20, 40, 40}, image->GetBitmap(), false, {0, 0, 10, 10},
                               {0, 0, 10, 10}, {0, 0, 0, 0});
  // A null bitmap must draw nothing, even with a rectangle covering the whole surface.
  surface.context()->DrawImage({0, 0, 40, 40}, nullptr, false, {0, 0, 10, 10}, {0, 0, 10, 10},
                               {0, 0, 0, 0});
  EXPECT_EQ(surface.CountDiffering(kWhite), 0);
}

TEST(RenderContextTest, TranslucentFillBlendsAndOpaqueFillReplaces) {
  struct {
    const char* name;
    DWORD argb;
    BYTE alpha;
    // These are worked over white. Colour alpha 0x80 keeps 255*(1-128/255)≈127 of white in red and
    // green, giving 0xFF7F7FFF. The colour alpha and the extra alpha multiply to about 64, keeping
    // 191 (0xBF).
    DWORD expected;  // over opaque white
  } cases[] = {
      {"opaque", 0xFF0000FF, 255, 0xFF0000FF},
      {"half-transparent colour", 0x800000FF, 255, 0xFF7F7FFF},
      {"opaque colour at alpha 128", 0xFF0000FF, 128, 0xFF7F7FFF},
      {"both multiply", 0x800000FF, 128, 0xFFBFBFFF},
      {"fully transparent", 0x000000FF, 255, kWhite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Surface surface(20, 20, kWhite);
    surface.context()->DrawColor({5, 5, 15, 15}, c.argb, c.alpha);
    EXPECT_TRUE(Near(surface.At(10, 10), c.expected, 2)) << std::hex << surface.At(10, 10);
    // The fill covers 5..14 on both axes. (4,4) lies before it, and (15,15) is past its exclusive
    // right and bottom edges.
    EXPECT_EQ(surface.At(4, 4), kWhite);
    EXPECT_EQ(surface.At(15, 15), kWhite);
  }
}

TEST(RenderContextTest, NamedColourFillsAndUnknownNamePaintsNothing) {
  // The name is registered globally before any lookup; later tests would see it too.
  ui::GlobalManager::AddTextColor(L"splash_blue", 0xFF0000FF);
  Surface surface(20, 20, kWhite);
  surface.context()->DrawColor({0, 0, 10, 10}, std::wstring(L"splash_blue"));
  // An unknown name and an empty name both resolve to nothing and leave the surface alone, so only
  // the first fill counts in InkBounds.
  surface.context()->DrawColor({10, 10, 20, 20}, std::wstring(L"no_such_colour"));
  surface.context()->DrawColor({10, 10, 20, 20}, std::wstring());
  EXPECT_EQ(surface.At(5, 5), 0xFF0000FFu);
  EXPECT_EQ(surface.InkBounds(kWhite), (RECT{0, 0, 10, 10}));
}

TEST(RenderContextTest, NestedClipsRestoreInOrder) {
  Surface surface(40, 40, kWhite);
  ui::IRenderContext* context = surface.context();
  const RECT all = {0, 0, 40, 40};
  {
    ui::AutoClip outer(context, {0, 0, 20, 20});
    {
      ui::AutoClip inner(context, {10, 10, 30, 30});
      // The clips intersect to {10,10,20,20}, so red covers only 10..19.
      context->DrawColor(all, kRed);  // only the overlap of both
    }
    // Leaving the inner scope must bring back exactly the outer clip. That is why the blue strip
    // stops at x=20.
    context->DrawColor({0, 0, 40, 5}, kBlue);  // the outer clip again
  }
  context->DrawColor({0, 35, 40, 40}, kGreen);  // no clip any more
  EXPECT_EQ(surface.At(15, 15), kRed);
  EXPECT_EQ(surface.At(19, 19), kRed);
  // (20,20) lies just past both clips' exclusive right and bottom edges.
  EXPECT_EQ(surface.At(20, 20), kWhite);
  EXPECT_EQ(surface.At(9, 15), kWhite);
  EXPECT_EQ(surface.At(15, 2), kBlue);
  EXPECT_EQ(surface.At(25, 2), kWhite);
  EXPECT_EQ(surface.At(39, 37), kGreen);
  EXPECT_EQ(surface.At(0, 35), kGreen);
}

TEST(RenderContextTest, ClipsAndDrawingFollowTheWindowOrigin) {
  Surface surface(40, 40, kWhite);
  ui::IRenderContext* context = surface.context();
  // OffsetWindowOrg returns the previous origin so it can be handed back to SetWindowOrg. Logical
  // coordinates are device coordinates plus the origin.
  POINT old = context->OffsetWindowOrg({10, 10});
  EXPECT_EQ(old.x, 0);
  EXPECT_EQ(context->GetWindowOrg().x, 10);
  // With the origin at (10,10), the logical clip {10,10,20,20} lands on device {0,0,10,10}. The
  // red fill is confined there.
  context->SetClip({10, 10, 20, 20});  // logical: the surface's top-left 10x10
  context->DrawColor({10, 10, 40, 40}, kRed);
  context->ClearClip();
  // The origin goes back only after ClearClip, so the InkBounds check reads device pixels with no
  // clip active.
  context->SetWindowOrg(old);
  EXPECT_EQ(surface.InkBounds(kWhite), (RECT{0, 0, 10, 10}));
}

TEST(RenderContextTest, SaveAndRestoreNest) {
  Surface surface(40, 40, kWhite);
  ui::IRenderContext* context = surface.context();
  context->Save();
  context->OffsetWindowOrg({5, 5});
  // The clip is given in logical coordinates with the origin at 5, so on the device it covers
  // {0,0,20,20}.
  context->SetClip({5, 5, 25, 25});  // kept until the outer Restore
  context->Save();
  context->OffsetWindowOrg({10, 10});
  // Restore pops only the inner Save, so the origin goes back from 15 to 5.
  context->Restore();
  EXPECT_EQ(context->GetWindowOrg().x, 5) << "the inner Restore returns to the outer state";
  // The fill spans the whole surface but is cut by the outer clip to device 0..19. (25,25)
  // therefore stays white.
  context->DrawColor({0, 0, 40, 40}, kRed);
  context->Restore();
  EXPECT_EQ(context->GetWindowOrg().x, 0) << "the outer Restore returns to the start";
  context->DrawColor({0, 35, 40, 40}, kBlue);
  // An unmatched Restore must leave the origin and clip as they are, and must not undo the blue
  // fill.
  context->Restore();  // nothing saved any more: no effect
  EXPECT_EQ(surface.At(10, 10), kRed);
  EXPECT_EQ(surface.At(25, 25), kWhite) << "the clip held while saved";
  EXPECT_EQ(surface.At(5, 37), kBlue) << "and was gone after the outer Restore";
}

TEST(RenderContextTest, RoundClipLeavesTheCornersUntouched) {
  Surface surface(40, 40, kWhite);
  {
    // The two extra arguments round the clip's corners. The red fill below tests where the curve
    // bites in.
    ui::AutoClip clip(surface.context(), {0, 0, 40, 40}, 20, 20);
    surface.context()->DrawColor({0, 0, 40, 40}, kRed);
  }
  // (1,1) lies inside the rounded-off corner area, as well as the four extreme pixels.
  for (POINT corner : {POINT{0, 0}, POINT{39, 0}, POINT{0, 39}, POINT{39, 39}, POINT{1, 1}}) {
    EXPECT_EQ(surface.At(corner.x, corner.y), kWhite) << corner.x << "," << corner.y;
  }
  // The straight parts reach the last row and column, as a rectangular clip would.
  for (POINT inside : {POINT{20, 20}, POINT{20, 0}, POINT{39, 20}, POINT{20, 39}, POINT{0, 20}}) {
    EXPECT_EQ(surface.At(inside.x, inside.y), kRed) << inside.x << "," << inside.y;
  }
}

TEST(RenderContextTest, LinesRectanglesAndEllipses) {
  Surface surface(60, 60, kWhite);
  ui::IRenderContext* context = surface.context();
  // The line runs from (0,2) to (59,2) with width 1.
  context->DrawLine({0, 2, 59, 2}, 1, kBlue);
  context->DrawRect({10, 10, 30, 30}, 1, kRed);
  context->FillEllipse({35, 35, 55, 55}, kGreen);
  EXPECT_EQ(surface.At(30, 2), kBlue);
  EXPECT_EQ(surface.At(30, 3), kWhite) << "a one-pixel line is not smoothed";
  EXPECT_EQ(surface.At(10, 20), kRed);
  EXPECT_EQ(surface.At(20, 10), kRed);
  EXPECT_EQ(surface.At(30, 20), kRed);
  // DrawRect strokes only the border, so the middle of the 20x20 box stays white.
  EXPECT_EQ(surface.At(20, 20), kWhite) << "only the outline";
  EXPECT_EQ(surface.At(45, 45), kGreen);
  EXPECT_EQ(surface.At(35, 35), kWhite) << "the ellipse leaves its box's corners";
  // The ellipse box is {35,35,55,55} with an exclusive right edge. Column 55 is outside even on
  // the ellipse's widest row.
  EXPECT_EQ(surface.At(55, 45), kWhite) << "the right edge of its box is outside";
  EXPECT_EQ(surface.At(45, 36), kGreen) << "the top of the ellipse";
}

TEST(RenderContextTest, FactoryObjectsDrawPathsAndBeziers) {
  ui::RenderFactory_GdiPlus factory;
  auto context = factory.CreateRenderContext();
  ASSERT_TRUE(context->Resize(50, 50));
  // A freshly resized surface is filled white before drawing, so pixel checks don't depend on
  // whatever Resize left in it.
  std::fill_n(reinterpret_cast<DWORD*>(context->GetBits()), 50 * 50, kWhite);
  auto path = factory.CreatePath();
  path->AddRect({10, 10, 30, 30});
  auto matrix = factory.CreateMatrix();
  matrix->Translate(10, 10);
  // The translate moves the path from {10,10,30,30} to {20,20,40,40}. GetBounds below confirms
  // left 20 and bottom 40.
  path->Transform(matrix.get());
  auto brush = factory.CreateBrush(kBlue);
  context->FillPath(path.get(), brush.get());
  auto pen = factory.CreatePen(kRed, 2);
  context->DrawBezier(pen.get(), 0, 45, 10, 40, 20, 40, 49, 45);
  DWORD* bits = reinterpret_cast<DWORD*>(context->GetBits());
  // Rows are 50 words wide, so 30*50+30 is pixel (30,30), inside the moved square. (15,15) was
  // inside the original square only.
  EXPECT_EQ(bits[30 * 50 + 30], kBlue) << "the translated square covers (20..40)";
  EXPECT_EQ(bits[15 * 50 + 15], kWhite);
  RECT bounds = path->GetBounds(nullptr);
  EXPECT_EQ(bounds.left, 20);
  EXPECT_EQ(bounds.bottom, 40);
  int red = 0;
  // This scans rows 40..49, the band where the curve from (0,45) to (49,45) bends toward y=40. It
  // counts strongly red, weakly blue pixels.
  for (int i = 40 * 50; i < 50 * 50; ++i) {
    red += ui_test::Red(bits[i]) > 200 && ui_test::Blue(bits[i]) < 100;
  }
  EXPECT_GT(red, 20) << "the curve was drawn along the bottom";
}

TEST(RenderContextTest, TextureBrushKeepsTheImageAlpha) {
  ui::RenderFactory_GdiPlus factory;
  for (bool top_down : {true, false}) {
    SCOPED_TRACE(top_down ? "top-down" : "bottom-up");
    // Half-transparent blue (premultiplied) in the top rows, opaque green below.
    ui::GdiBitmap image;
    HDC screen = ::GetDC(nullptr);
    ASSERT_TRUE(image.Init(screen, 8, 8, top_down));
    ::ReleaseDC(nullptr, screen);
    DWORD* bits = static_cast<DWORD*>(image.GetBits());
    for (int y = 0; y < 8; ++y) {
      // In a bottom-up bitmap the first memory row is the image's bottom, so image row y is stored
      // at 7-y.
      int row = top_down ? y : 7 - y;
      // Premultiplied half-transparent blue goes in image rows 0..3 and opaque green in rows 4..7.
      for (int x = 0; x < 8; ++x) bits[row * 8 + x] = y < 4 ? 0x80000080 : kGreen;
    }
    auto brush = factory.CreateBrush(image.GetBitmap());
    auto path = factory.CreatePath();
    path->AddRect({0, 0, 8, 8});
    Surface surface(8, 8, kRed);
    surface.context()->FillPath(path.get(), brush.get());
    // The top half must blend over red like the premultiplied image (0xFF7F0080). Filling it
    // opaque would show as pure blue, and ignoring the flip would put green at (2,1).
    EXPECT_TRUE(Near(surface.At(2, 1), 0xFF7F0080, 3)) << std::hex << surface.At(2, 1);
    EXPECT_TRUE(Near(surface.At(2, 6), kGreen, 3)) << std::hex << surface.At(2, 6);
  }
}

TEST(RenderContextTest, PenDashStyles) {
  // Pixels of a 2-pixel horizontal line across 60 columns that the pen leaves white.
  auto gaps = [](ui::IPen::DashStyle style) {
    ui::RenderFactory_GdiPlus factory;
    auto pen = factory.CreatePen(kRed, 2);
    pen->SetDashStyle(style);
    Surface surface(60, 10, kWhite);
    surface.context()->DrawLine(pen.get(), 0, 5, 60, 5);
    int white = 0;
    for (int x = 0; x < 60; ++x) white += surface.At(x, 5) == kWhite;
    // Returning the style as read back from the pen shows what the pen actually kept, not just
    // what was requested.
    return std::make_pair(pen->GetDashStyle(), white);
  };
  EXPECT_EQ(gaps(ui::IPen::kDashStyleSolid), std::make_pair(ui::IPen::kDashStyleSolid, 0));
  // A dashed 2-pixel line over 60 columns must leave more than 5 white pixels on row 5.
  EXPECT_GT(gaps(ui::IPen::kDashStyleDash).second, 5);
  // A value from outside the enumeration draws solid instead of reading past the style table.
  EXPECT_EQ(gaps(static_cast<ui::IPen::DashStyle>(4000)),
            std::make_pair(ui::IPen::kDashStyleSolid, 0));
}

TEST(RenderContextTest, ResizeKeepsTheSurfaceWhenTheSizeIsUnchanged) {
  ui::RenderContext_GdiPlus context;
  // A zero width fails and leaves no pixel buffer.
  EXPECT_FALSE(context.Resize(0, 10));
  EXPECT_EQ(context.GetBits(), nullptr);
  ASSERT_TRUE(context.Resize(30, 20));
  HBITMAP first = context.GetBitmap();
  EXPECT_TRUE(context.Resize(30, 20));
  // Resizing to the same size keeps the same HBITMAP handle rather than making a new one.
  EXPECT_EQ(context.GetBitmap(), first);
  EXPECT_TRUE(context.Resize(31, 20));
  EXPECT_EQ(context.GetWidth(), 31);
  // DetachBitmap hands the bitmap over with its current size, 31 wide. The context is left without
  // one.
  std::unique_ptr<ui::IBitmap> detached = context.DetachBitmap();
  ASSERT_NE(detached, nullptr);
  EXPECT_EQ(detached->GetWidth(), 31);
  EXPECT_EQ(context.GetBitmap(), nullptr);
}

TEST(RenderContextTest, RowOrderFollowsTheFlipFlag) {
  for (bool top_down : {true, false}) {
    ui::RenderContext_GdiPlus context;
    ASSERT_TRUE(context.Resize(4, 3, top_down));
    // The 4x3 surface is cleared to zero so the only red pixel is the one FillRect paints.
    std::fill_n(reinterpret_cast<DWORD*>(context.GetBits()), 12, 0u);
    RECT top_left = {0, 0, 1, 1};
    HBRUSH brush = ::CreateSolidBrush(RGB(255, 0, 0));
    ::FillRect(context.GetDC(), &top_left, brush);
    ::DeleteObject(brush);
    const DWORD* bits = reinterpret_cast<DWORD*>(context.GetBits());
    // For a bottom-up surface the top row is the last in memory: row 2 of 3, times 4 pixels, gives
    // index 8.
    int index = top_down ? 0 : 2 * 4;  // the top row comes first only when flipped
    // The alpha byte is masked off because plain GDI fills set only the colour bytes.
    EXPECT_EQ(bits[index] & 0xFFFFFF, 0xFF0000u) << "top_down " << top_down;
  }
}

TEST(RenderContextTest, RestoreAlphaRepairsWhatPlainGdiCleared) {
  // The surface starts with every word zero, including alpha.
  Surface surface(20, 20, 0);
  ui::IRenderContext* context = surface.context();
  RECT area = {0, 0, 20, 20};
  HBRUSH brush = ::CreateSolidBrush(RGB(0, 0, 255));
  ::FillRect(context->GetDC(), &area, brush);  // GDI leaves alpha 0
  ::DeleteObject(brush);
  context->DrawColor({0, 0, 5, 5}, 0x80FF0000);  // GDI+ leaves a real alpha
  EXPECT_EQ(ui_test::Alpha(surface.At(10, 10)), 0);
  BYTE blended_alpha = ui_test::Alpha(surface.At(2, 2));
  // The padding {0,0,2,2} spares the last two columns and rows, so (19,19) keeps alpha 0. The rest
  // of the GDI-filled area gets alpha 255, while pixels that already had a real alpha keep it.
  context->RestoreAlpha(area, {0, 0, 2, 2});
  EXPECT_EQ(ui_test::Alpha(surface.At(10, 10)), 255);
  EXPECT_EQ(ui_test::Alpha(surface.At(19, 19)), 0) << "inside the padding";
  EXPECT_EQ(ui_test::Alpha(surface.At(2, 2)), blended_alpha);
  // ClearAlpha over {0,0,10,10} zeroes the whole word there, colour included. (10,10) lies past
  // its exclusive edge and keeps the repaired 0xFF0000FF.
  context->ClearAlpha({0, 0, 10, 10});
  EXPECT_EQ(surface.At(5, 5), 0u);
  EXPECT_EQ(surface.At(10, 10), 0xFF0000FFu);
}

TEST(RenderContextTest, BlitAndBlendFromAnotherContext) {
  Surface source(10, 10, kBlue);
  Surface target(20, 20, kWhite);
  EXPECT_TRUE(target.context()->BitBlt(0, 0, 10, 10, source.context()->GetDC()));
  // This blends the whole 10x10 source at (10,10) with a constant alpha of 128.
  EXPECT_TRUE(target.context()->AlphaBlend(10, 10, 10, 10, source.context()->GetDC(), 0, 0, 10,
                                           10, 128));
  // The colour alone is checked after BitBlt, with the alpha byte masked off.
  EXPECT_EQ(target.At(5, 5) & 0xFFFFFF, 0x0000FFu);
  // Blue at 128 over white keeps about 127 of white's red and green, giving 0xFF7F7FFF.
  EXPECT_TRUE(Near(target.At(15, 15), 0xFF7F7FFF, 2)) << std::hex << target.At(15, 15);
  // (15,5) lies outside both the copied and the blended squares.
  EXPECT_EQ(target.At(15, 5), kWhite);
}

}  // namespace

namespace {

TEST(RenderFactoryTest, StartupProvidesAFactoryWhoseContextsDraw) {
  // No skin at this path: start-up still completes, with empty style tables.
  ui::GlobalManager::Startup(L"Z:\\nonexistent-kestrova-skin\\", nullptr, L"themes\\default",
                             L"lang\\zh_CN");
  // The factory is non-null after Startup even though the skin path does not exist.
  ui::IRenderFactory* factory = ui::GlobalManager::GetRenderFactory();
  ASSERT_NE(factory, nullptr);
  std::unique_ptr<ui::IRenderContext> context = factory->CreateRenderContext();
  ASSERT_TRUE(context->Resize(8, 8));
  context->DrawColor({0, 0, 8, 8}, kBlue);
  // Index 9 is pixel (1,1) of the 8-wide surface.
  EXPECT_EQ(reinterpret_cast<DWORD*>(context->GetBits())[9], kBlue);
  ui::GlobalManager::Shutdown();
  // Shutdown must drop the factory, so later callers get nullptr instead of a stale object.
  EXPECT_EQ(ui::GlobalManager::GetRenderFactory(), nullptr);
}

}  // namespace

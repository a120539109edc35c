#include <memory>
#include <string>

#include "tests/ui/animation/ui_loop_fixture.h"
#include "tests/ui/control/control_test_support.h"
#include "tests/ui/control/test_window.h"
#include "tests/ui/render/render_test_support.h"
#include "ui/control/control.h"

namespace ui {
namespace {

using ui_test::Near;
using ui_test::Rgb;
using ui_test::Surface;

// Shows where the background image's playback stands.
class GifControl : public Control {
 public:
  const Image& bk_image() const { return bk_image_; }
};

class GifTest : public ui_test::UiLoopTest {
 protected:
  void SetUp() override {
    std::wstring dir = ui::test::MakeTempDir(L"control_gif");
    ui::test::GifFrame red{std::vector<unsigned char>(16, 0), 5, -1};
    ui::test::GifFrame blue{std::vector<unsigned char>(16, 1), 5, -1};
    gif_path_ = dir + L"two.gif";
    ui::test::WriteFileBytes(gif_path_,
                             ui::test::MakeGif(4, 4, {0xFF0000, 0x0000FF}, {red, blue}));
  }
  // Polls until done() holds, then quits the loop.
  void QuitWhen(std::function<bool()> done) {
    PostDelayed([this, done] { done() ? Quit() : QuitWhen(done); }, 10);
  }
  std::wstring gif_path_;
};

TEST_F(GifTest, AnimatedBackgroundPlaysItsFramesAndStopsOnTheLastOne) {
  ui_test::TestWindow window;
  GifControl control;
  control.SetWindow(&window);
  control.SetPos(RECT{0, 0, 10, 10});
  control.SetAttribute(L"bkimage", L"file='" + gif_path_ + L"' playcount='1'");
  Surface surface(10, 10, 0xFF000000);

  // The first paint starts playback; the frame timer paints the frames.
  control.AlphaPaint(surface.context(), RECT{0, 0, 10, 10});
  EXPECT_TRUE(control.bk_image().playing);
  EXPECT_EQ(0u, Rgb(surface.At(5, 5)));
  control.AlphaPaint(surface.context(), RECT{0, 0, 10, 10});
  EXPECT_TRUE(Near(Rgb(surface.At(5, 5)), 0xFF0000, 3)) << std::hex << surface.At(5, 5);

  size_t repaints_before = window.invalidated.size();
  QuitWhen([&] { return control.bk_image().current_frame == 1; });
  RunLoop();
  EXPECT_GT(window.invalidated.size(), repaints_before);  // each new frame asks for a repaint
  control.AlphaPaint(surface.context(), RECT{0, 0, 10, 10});
  EXPECT_TRUE(Near(Rgb(surface.At(5, 5)), 0x0000FF, 3)) << std::hex << surface.At(5, 5);

  // One play: it stays on the last frame, and painting does not start it again.
  QuitWhen([&] { return !control.bk_image().frame_timer.IsPlaying(); });
  RunLoop();
  control.AlphaPaint(surface.context(), RECT{0, 0, 10, 10});
  EXPECT_FALSE(control.bk_image().frame_timer.IsPlaying());
  EXPECT_EQ(1u, control.bk_image().current_frame);
  EXPECT_TRUE(Near(Rgb(surface.At(5, 5)), 0x0000FF, 3)) << std::hex << surface.At(5, 5);
}

}  // namespace
}  // namespace ui

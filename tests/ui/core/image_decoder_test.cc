// Decoding images with the real GDI+ under Wine: frames and their delays.
#include "ui/core/image_decoder.h"

#include <gdiplus.h>
#include <shlwapi.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/ui/core/test_files.h"
#include "ui/animation/frame_timer.h"
#include "ui/core/global_manager.h"

namespace ui {
namespace {

// FrameDelaysMs gives one millisecond delay per frame. Each stored centisecond value is multiplied
// by ten, frames past the stored list get 100 ms, and stored values past the frame count are
// dropped. A stored 0 stays 0, so {5, 0} over three frames gives {50, 0, 100}.
TEST(ImageDecoderTest, EveryFrameGetsADelay) {
  struct {
    const char* name;
    std::vector<int> stored_cs;
    size_t frame_count;
    std::vector<int> expected_ms;
  } cases[] = {
      {"none stored", {}, 3, {100, 100, 100}},
      {"fewer stored than frames", {5, 0}, 3, {50, 0, 100}},
      {"one per frame", {5, 2, 20}, 3, {50, 20, 200}},
      {"more stored than frames", {5, 2, 20}, 2, {50, 20}},
      {"a still image", {}, 1, {100}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FrameDelaysMs(c.stored_cs, c.frame_count), c.expected_ms) << c.name;
  }
}

// GDI+ is started before each test and shut down after it. Decode hands the decoder an in-memory
// stream over the given bytes.
class ImageDecoderGifTest : public testing::Test {
 protected:
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    // An assertion in SetUp stops the test, so no decoding runs without GDI+.
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token_, &input, nullptr), Gdiplus::Ok);
  }
  void TearDown() override { Gdiplus::GdiplusShutdown(token_); }

  static std::unique_ptr<ImageInfo> Decode(const std::string& bytes) {
    IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                                        static_cast<UINT>(bytes.size()));
    if (!stream) return nullptr;
    // The test's stream reference is released right after decoding, and only the returned
    // ImageInfo is inspected.
    std::unique_ptr<ImageInfo> image = DecodeImageFromStream(stream);
    stream->Release();
    return image;
  }

 private:
  // This is the startup token that GdiplusShutdown needs to end this test's GDI+ session.
  ULONG_PTR token_ = 0;
};

// Wine's GDI+ lists a zero delay for a frame without a graphic control block where Windows
// lists none at all; either way the frame must be there and shown for 100 ms.
TEST_F(ImageDecoderGifTest, FramesWithoutAStoredDelayAreShownForTheDefault) {
  struct {
    const char* name;
    std::vector<int> delays_cs;  // per frame, -1: no graphic control block
    std::vector<int> shown_ms;
  } cases[] = {
      {"a still image", {-1}, {100}},
      {"no control blocks", {-1, -1, -1}, {100, 100, 100}},
      {"a delay on the first frame only", {30, -1, -1}, {300, 100, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<test::GifFrame> frames;
    for (size_t i = 0; i < c.delays_cs.size(); ++i) {
      // Each frame is 2×2, so four pixels, all painted with palette index i. With at most three
      // frames, every index stays inside the three-colour palette.
      frames.push_back({std::vector<unsigned char>(4, static_cast<unsigned char>(i)),
                        c.delays_cs[i]});
    }
    std::unique_ptr<ImageInfo> image =
        Decode(test::MakeGif(2, 2, {0xFF0000, 0x00FF00, 0x0000FF}, frames));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->frames.size(), c.delays_cs.size());
    // This is an assertion rather than an expectation because the loop below indexes
    // frame_delays_ms by frame.
    ASSERT_EQ(image->frame_delays_ms.size(), c.delays_cs.size());
    for (size_t i = 0; i < c.shown_ms.size(); ++i) {
      // Going through NormalizeFrameDelay lets a zero listed by Wine and a missing delay both end
      // as 100 ms, while a stored 30 cs still shows for 300 ms.
      EXPECT_EQ(FrameTimer::NormalizeFrameDelay(image->frame_delays_ms[i]), c.shown_ms[i])
          << "frame " << i;
    }
  }
}

}  // namespace
}  // namespace ui

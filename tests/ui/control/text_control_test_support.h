#pragma once

#include <windows.h>

#include <string>

#include "tests/ui/control/control_test_support.h"
#include "tests/ui/render/render_test_support.h"
#include "ui/core/global_manager.h"

namespace ui_test {

// Control test set-up plus fonts: the label's default font index 1 must exist, and text tests
// want a big bold face whose strokes have solid inner pixels to read colours from. Tahoma is
// mapped to an installed face by the test prefix.
class TextControlTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    while (ui::GlobalManager::GetFontCount() < 2) {
      ASSERT_NE(ui::GlobalManager::AddFont(L"Tahoma", 16, false, false, false), nullptr);
    }
    ASSERT_NE(ui::GlobalManager::AddFont(L"Tahoma", 36, true, false, false), nullptr);
    big_font_ = static_cast<int>(ui::GlobalManager::GetFontCount()) - 1;
  }

  // The pixel farthest from white: inside a thick stroke it is the text colour itself.
  static DWORD DarkestPixel(Surface& surface, RECT area) {
    DWORD darkest = 0xFFFFFFFF;
    int darkest_sum = 3 * 255 + 1;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        DWORD pixel = surface.At(x, y);
        int sum = Red(pixel) + Green(pixel) + Blue(pixel);
        if (sum < darkest_sum) {
          darkest_sum = sum;
          darkest = pixel;
        }
      }
    }
    return Rgb(darkest);
  }

  int big_font_ = 1;
};

}  // namespace ui_test

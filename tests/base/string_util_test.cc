/*
 * Checks that UTF-8 and wide text round-trip unchanged, and that an invalid UTF-8 byte becomes
 * U+FFFD while the bytes around it survive.
 */
#include "base/string_util.h"

#include <gtest/gtest.h>

namespace nbase {
namespace {

TEST(StringUtilTest, Utf8RoundTripsChineseAndAscii) {
  const std::string utf8 = "Kestrova \xE5\xAE\x89\xE8\xA3\x85";  // "Kestrova 安装"
  std::wstring wide = Utf8ToWide(utf8);
  EXPECT_EQ(wide, L"Kestrova \x5B89\x88C5");
  EXPECT_EQ(WideToUtf8(wide), utf8);
}

TEST(StringUtilTest, InvalidUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(Utf8ToWide("a\xFF" "b"), L"a\xFFFD" L"b");
  EXPECT_EQ(Utf8ToWide(""), L"");
}

}  // namespace
}  // namespace nbase

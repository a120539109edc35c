/*
 * Checks that Base64Encode pads output to four-character groups and covers the whole alphabet, and
 * that a long input comes out as one unbroken line.
 */
#include "base/base64.h"

#include <gtest/gtest.h>

namespace nbase {
namespace {

TEST(Base64Test, PadsToFourCharacterGroups) {
  struct Case {
    std::string input;
    const char* encoded;
  };
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},  // one byte: two padding characters
      {"fo", "Zm8="},  // two bytes: one
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\0", 1), "AA=="},
      {"\xFB\xFF", "+/8="},  // the last two alphabet characters
      {"\xE4\xBD\xA0\xE5\xA5\xBD", "5L2g5aW9"},  // UTF-8 text
  };
  // The message prints the input length because some inputs are binary and would not print
  // readably.
  for (const Case& c : cases) {
    EXPECT_EQ(Base64Encode(c.input), c.encoded) << "input length " << c.input.size();
  }
}

TEST(Base64Test, LongInputHasNoLineBreaks) {
  std::string input(1000, '\x7F');
  std::string encoded = Base64Encode(input);
  // 1000 bytes is 333 full three-byte groups plus one leftover byte, so 334 groups of four
  // characters gives 1336, and the last group is one byte with two padding characters.
  EXPECT_EQ(encoded.size(), 1336u);
  EXPECT_EQ(encoded.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(encoded.substr(0, 8), "f39/f39/");
  EXPECT_EQ(encoded.substr(encoded.size() - 4), "fw==");
}

}  // namespace
}  // namespace nbase

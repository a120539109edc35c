/*
 * Checks ParseAttributeString by recording each name and value it hands the callback as
 * "[name|value]", in call order. An expected string therefore shows which pairs were applied and
 * where parsing stopped.
 */
#include "ui/core/attribute_string.h"

#include <gtest/gtest.h>

#include <string>

namespace ui {
namespace {

std::wstring Applied(const std::wstring& text) {
  std::wstring out;
  ParseAttributeString(text, [&out](const std::wstring& name, const std::wstring& value) {
    out += L"[" + name + L"|" + value + L"]";
  });
  return out;
}

// Pairs before a malformed spot are kept. An unquoted value yields nothing, and an unclosed quote
// drops only the last pair.
TEST(AttributeStringTest, AppliesCompletePairsInOrder) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"width=\"80\" height=\"30\"", L"[width|80][height|30]"},
      {L"bkimage=\"file='a.png' corner='1,1,1,1'\" width=\"2\"",
       L"[bkimage|file='a.png' corner='1,1,1,1'][width|2]"},
      {L"a=\"\" b=\"2\"", L"[a|][b|2]"},
      {L"a=\"1\"  b=\"2\"", L"[a|1][ b|2]"},  // the second space joins the next name
      {L"a=\"1\"b=\"2\"", L"[a|1]"},          // no space: parsing stops
      {L"a=\"1\" ", L"[a|1]"},
      {L"a=1 b=\"2\"", L""},
      {L"a=\"1\" b=\"2", L"[a|1]"},
      {L"a", L""},
      {L"", L""},
      {L"=\"x\"", L"[|x]"},
  };
  for (const auto& c : cases) EXPECT_EQ(Applied(c.first), c.second) << c.first;
}

}  // namespace
}  // namespace ui

#include "base/string_printf.h"

#include <gtest/gtest.h>

namespace nbase {
namespace {

// The conversions the program's texts and reports use, through the system C library.
TEST(StringPrintfTest, FormatsTheProgramsConversions) {
  EXPECT_EQ(StringPrintf(L"\x6B63\x5728\xFF1A%0.1f%%", 12.3), L"\x6B63\x5728\xFF1A" L"12.3%");
  EXPECT_EQ(StringPrintf(L"%I64d", static_cast<long long>(-5000000000LL)), L"-5000000000");
  EXPECT_EQ(StringPrintf(L"x%08x", 0xFFFFFFFFu), L"xffffffff");
  EXPECT_EQ(StringPrintf(L"Download =x%x", 0x194u), L"Download =x194");
  EXPECT_EQ(StringPrintf(L"file %s", L"C:\\a b"), L"file C:\\a b");
  EXPECT_EQ(StringPrintf("{%08lX-%04X}", 0xABCDEFul, 0x12u), "{00ABCDEF-0012}");
  EXPECT_EQ(StringPrintf(L""), L"");
}

// Texts longer than the first buffer, and exactly its size, come out whole and unchanged.
TEST(StringPrintfTest, LongTextsAreNotCut) {
  for (size_t length : {255u, 256u, 257u, 1024u, 5000u}) {
    std::wstring wide(length, L'\x5B89');
    EXPECT_EQ(StringPrintf(L"%s", wide.c_str()), wide) << length;
    std::string narrow(length, 'k');
    EXPECT_EQ(StringPrintf("%s!", narrow.c_str()), narrow + "!") << length;
  }
}

}  // namespace
}  // namespace nbase

/*
 * Tests the language table singleton: text from memory or from a file is split into KEY=VALUE
 * lines, and GetStringViaID returns a key's value or an empty string. Each load replaces the whole
 * table, and the fixture clears the shared instance after every test so no strings carry into the
 * next.
 */
#include "ui/core/lang_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/ui/core/test_files.h"

namespace ui {
namespace {

class LangManagerTest : public ::testing::Test {
 protected:
  void TearDown() override { lang()->Clear(); }
  static LangManager* lang() { return LangManager::GetInstance(); }
  // The pointer and byte count are passed as they are, so a NUL byte inside the text reaches the
  // parser instead of ending it.
  void LoadText(const std::string& text) { lang()->LoadFromMemory(text.data(), text.size()); }
};

struct LineCase {
  std::string file;
  const wchar_t* id;
  const wchar_t* value;  // empty: not defined
};

// From these cases, a line defines a key only when splitting it on '=' leaves exactly two
// non-empty tokens once spaces, tabs and CR are trimmed. A semicolon anywhere in the line, a
// section header, or a missing value leaves the key undefined. A later line for the same key wins,
// and LF, CRLF or NUL all end a line.
TEST_F(LangManagerTest, LinesDefineStringsOnlyInTheirOneForm) {
  const LineCase cases[] = {
      {"STRING_OK = OK", L"STRING_OK", L"OK"},
      {"STRING_OK=OK", L"STRING_OK", L"OK"},
      {";STRING_OK=OK", L"STRING_OK", L""},
      {"STRING_OK=O=K", L"STRING_OK", L""},
      {"STRING_OK =", L"STRING_OK", L""},
      {"STRING_OK", L"STRING_OK", L""},
      {"ST;RING=x", L"ST;RING", L""},
      {"\t STRING_OK\t=\t OK  \r", L"STRING_OK", L"OK"},
      {"STRING_OK==OK", L"STRING_OK", L"OK"},  // empty tokens are dropped
      {"[Strings]\nSTRING_OK=OK", L"[Strings]", L""},
      {"\x1eKEY=v", L"\x1eKEY", L"v"},  // codes 30 and 31 are not trimmed
      {"K=\xE7\xA1\xAE\xE5\xAE\x9A", L"K", L"\x786E\x5B9A"},
      {"K=first\nK=second", L"K", L"second"},
      {"A=1\r\nK=crlf\r\n", L"K", L"crlf"},
      {std::string("A=1\0K=after-nul", 15), L"K", L"after-nul"},
      // A byte order mark before the first key does not hide it.
      {"\xEF\xBB\xBFSTRING_OK=OK\nSTRING_NO=No", L"STRING_OK", L"OK"},
  };
  for (const LineCase& c : cases) {
    LoadText(c.file);
    EXPECT_EQ(lang()->GetStringViaID(c.id), c.value) << c.file;
  }
}

// The escapes \r\n and \n become real line breaks, but \t stays as the two characters. An empty id
// and an unknown id both give an empty string.
TEST_F(LangManagerTest, EscapesBecomeLineBreaks) {
  LoadText("MULTI=one\\r\\ntwo\\nthree\\t\nPLAIN=a\\\\b");
  EXPECT_EQ(lang()->GetStringViaID(L"MULTI"), L"one\r\ntwo\nthree\\t");
  EXPECT_EQ(lang()->GetStringViaID(L""), L"");
  EXPECT_EQ(lang()->GetStringViaID(L"UNKNOWN"), L"");
}

TEST_F(LangManagerTest, ReloadingReplacesTheTable) {
  LoadText("A=1\nB=2");
  LoadText("C=3");
  EXPECT_EQ(lang()->GetStringViaID(L"A"), L"");
  EXPECT_EQ(lang()->GetStringViaID(L"C"), L"3");
  // A failed file load still leaves the table empty, so the strings from the earlier load are gone
  // as well.
  EXPECT_FALSE(lang()->LoadFromFile(L"Z:\\nonexistent\\gdstrings.ini"));
  EXPECT_EQ(lang()->GetStringCount(), 0u);
}

TEST_F(LangManagerTest, DiskFileIsReadLikeMemory) {
  std::wstring dir = test::MakeTempDir(L"lang");
  // A Ctrl-Z byte must not end the file (text mode would stop there); a line longer than one
  // read is split, its tail being a line of its own.
  std::string text = "\xEF\xBB\xBFK1=one\r\n\x1a\r\nK2=two\r\nLONG=" + std::string(5000, 'v') +
                     "\r\nK3=three";
  ASSERT_TRUE(test::WriteFileBytes(dir + L"gdstrings.ini", text));
  ASSERT_TRUE(lang()->LoadFromFile(dir + L"gdstrings.ini"));
  EXPECT_EQ(lang()->GetStringViaID(L"K1"), L"one");
  EXPECT_EQ(lang()->GetStringViaID(L"K2"), L"two");
  EXPECT_EQ(lang()->GetStringViaID(L"K3"), L"three");
  // LONG= takes 5005 characters on one line, but a read holds 4095 characters. The value keeps
  // 4095 − 5 = 4090, and the rest becomes a line with no '=', which defines nothing.
  EXPECT_EQ(lang()->GetStringViaID(L"LONG"), std::wstring(4095 - 5, L'v'));
}

// The shipped files are read from the source tree, and each must define both STRING_OK and
// STRING_CANCEL.
TEST_F(LangManagerTest, ShippedLanguageFiles) {
  struct Case {
    const wchar_t* file;
    const wchar_t* ok;
    const wchar_t* cancel;
  } cases[] = {
      {L"resources/lang/zh_CN/gdstrings.ini", L"\x786E\x5B9A", L"\x53D6\x6D88"},
      {L"resources/lang/en_US/gdstrings.ini", L"OK", L"Cancel"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(lang()->LoadFromFile(test::SourcePath(c.file)));
    EXPECT_EQ(lang()->GetStringViaID(L"STRING_OK"), c.ok);
    EXPECT_EQ(lang()->GetStringViaID(L"STRING_CANCEL"), c.cancel);
  }
}

}  // namespace
}  // namespace ui

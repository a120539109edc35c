#include "app/command_line.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

struct SplitCase {
  const wchar_t* argument;
  const wchar_t* key;
  const wchar_t* value;
};

// None of these names an existing file in the test prefix.
TEST(CommandLineTest, SplitsArgumentsIntoKeyAndValue) {
  const SplitCase cases[] = {
      {L"a:b", L"", L""},  // reads as drive A: plus a relative path, like C:file
      {L"ab:c", L"ab", L"c"},
      {L"ab", L"ab", L""},
      {L"C:\\missing\\file", L"", L""},  // colon at index 1: a drive letter
      {L":x", L"", L""},                 // colon at index 0
      {L"ab:", L"ab", L""},
      {L"key:va:lue", L"key", L"va:lue"},  // only the first colon splits
  };
  for (const SplitCase& c : cases) {
    std::wstring key = L"stale", value = L"stale";
    CommandLine::SplitArgument(c.argument, &key, &value);
    EXPECT_EQ(key, c.key) << c.argument;
    EXPECT_EQ(value, c.value) << c.argument;
  }
}

TEST(CommandLineTest, ExistingPathIsStoredUnderPath) {
  wchar_t dir[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, dir), 0u);
  wchar_t file[MAX_PATH];
  ASSERT_NE(GetTempFileNameW(dir, L"kci", 0, file), 0u);  // creates the file

  std::wstring key, value;
  CommandLine::SplitArgument(file, &key, &value);
  EXPECT_EQ(key, L"path");
  EXPECT_EQ(value, file);
  DeleteFileW(file);
}

TEST(CommandLineTest, ParseKeepsRawLineAndLetsLaterKeysWin) {
  CommandLine& table = CommandLine::Get();
  table.Parse(L"prog.exe key:1 flag \"key:two words\" C:\\missing\\file");
  EXPECT_EQ(table.raw(), L"prog.exe key:1 flag \"key:two words\" C:\\missing\\file");
  const auto& args = table.arguments();
  ASSERT_EQ(args.count(L"key"), 1u);
  EXPECT_EQ(args.at(L"key"), L"two words");
  EXPECT_EQ(args.at(L"flag"), L"");
  EXPECT_EQ(args.at(L""), L"");  // the drive-letter argument
  EXPECT_EQ(args.at(L"prog.exe"), L"");
}

}  // namespace

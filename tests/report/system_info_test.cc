/*
 * Checks the system information used in reports: the unique identifier kept under two registry
 * keys and cached per process, the reading of registry strings, the file version text and its
 * cache, the OS name table, the decoding of the channel resource and the MD5 hex helpers. The
 * identifier tests clear both keys and the caches before and after each test. Several tests read
 * the test program's own resources or the system it runs on.
 */
#include "report/system_info.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "report/registry_util.h"
#include "tests/report/report_test_util.h"

namespace {

// Exactly 32 characters of digits and upper-case A to F; lower-case hex fails.
bool IsUpperHexId(const std::wstring& id) {
  if (id.size() != 32) return false;
  for (wchar_t c : id) {
    if (!((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'))) return false;
  }
  return true;
}

// "<missing>" is returned for an absent value, which no valid identifier equals.
std::wstring StoredId(const wchar_t* key_path) {
  DWORD type = 0;
  std::wstring text;
  if (!ReadUserValue(key_path, kUniqueIdValue, &type, &text)) return L"<missing>";
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ)) << "under " << key_path;
  // ReadUserValue keeps the terminating NUL, so the text is cut at the first one.
  return text.substr(0, text.find(L'\0'));
}

class UniqueIdTest : public ::testing::Test {
 protected:
  // Each test starts as a first run on a machine that never saw the installer.
  void SetUp() override {
    DeleteUserKey(kAppInfoKey);
    DeleteUserKey(kLegacyAppKey);
    ResetSystemInfoCachesForTesting();
  }
  void TearDown() override {
    DeleteUserKey(kAppInfoKey);
    DeleteUserKey(kLegacyAppKey);
    ResetSystemInfoCachesForTesting();
  }
};

TEST_F(UniqueIdTest, FirstRunStoresOneIdentifierUnderBothKeysAndTheNextRunKeepsIt) {
  std::wstring first = GetUniqueId();
  EXPECT_TRUE(IsUpperHexId(first)) << first;
  EXPECT_EQ(StoredId(kAppInfoKey), first);
  EXPECT_EQ(StoredId(kLegacyAppKey), first);

  // Within the process the identifier is cached: the registry is not read again.
  WriteUserString(kAppInfoKey, kUniqueIdValue, L"0000000000000000000000000000AAAA");
  // The registry now holds another value, yet the cached identifier comes back.
  EXPECT_EQ(GetUniqueId(), first);
  // Restores the real identifier so the next run sees it again.
  WriteUserString(kAppInfoKey, kUniqueIdValue, first);

  // The next run finds it under the first key and writes it back to the second one.
  ResetSystemInfoCachesForTesting();
  // Removing the second copy checks that the next run writes it back.
  DeleteUserValue(kLegacyAppKey, kUniqueIdValue);
  EXPECT_EQ(GetUniqueId(), first);
  EXPECT_EQ(StoredId(kLegacyAppKey), first);
}

TEST_F(UniqueIdTest, IdentifierOnlyUnderTheLegacyKeyIsAdoptedAndCopied) {
  const std::wstring kOld = L"0123456789ABCDEF0123456789ABCDEF";
  WriteUserString(kLegacyAppKey, kUniqueIdValue, kOld);
  EXPECT_EQ(GetUniqueId(), kOld);
  EXPECT_EQ(StoredId(kAppInfoKey), kOld);
  EXPECT_EQ(StoredId(kLegacyAppKey), kOld);
}

// The first key's identifier is returned and also copied over the disagreeing legacy value.
TEST_F(UniqueIdTest, FirstKeyWinsWhenTheKeysDisagree) {
  WriteUserString(kAppInfoKey, kUniqueIdValue, L"11111111111111111111111111111111");
  WriteUserString(kLegacyAppKey, kUniqueIdValue, L"22222222222222222222222222222222");
  EXPECT_EQ(GetUniqueId(), L"11111111111111111111111111111111");
  EXPECT_EQ(StoredId(kLegacyAppKey), L"11111111111111111111111111111111");
}

// Calling SetUp again wipes both keys and the cache, standing in for a second clean machine; the
// new identifier must differ.
TEST_F(UniqueIdTest, EveryCleanMachineGetsItsOwnIdentifier) {
  std::wstring first = GetUniqueId();
  SetUp();
  std::wstring second = GetUniqueId();
  EXPECT_TRUE(IsUpperHexId(second)) << second;
  EXPECT_NE(first, second);
}

TEST(RegistryStringTest, ReadsWhatWasWrittenAndNothingOverlong) {
  const std::wstring kKey = L"Software\\Kestrova\\ReportTest\\Nested";
  DeleteUserKey(L"Software\\Kestrova\\ReportTest");
  EXPECT_EQ(RegReadString(kKey, L"Name"), L"");  // key missing

  ASSERT_TRUE(RegWriteString(kKey, L"Name", L"C:\\Program Files\\Kestrova \x5B89\x88C5"));
  EXPECT_EQ(RegReadString(kKey, L"Name"), L"C:\\Program Files\\Kestrova \x5B89\x88C5");
  EXPECT_EQ(RegReadString(kKey, L"Other"), L"");  // value missing
  ASSERT_TRUE(RegWriteString(kKey, L"Name", L""));
  EXPECT_EQ(RegReadString(kKey, L"Name"), L"");

  // 259 characters and their NUL fill the 520 bytes read; one more does not fit and the value
  // reads as missing rather than cut.
  ASSERT_TRUE(RegWriteString(kKey, L"Long", std::wstring(259, L'x')));
  EXPECT_EQ(RegReadString(kKey, L"Long"), std::wstring(259, L'x'));
  ASSERT_TRUE(RegWriteString(kKey, L"Long", std::wstring(300, L'y')));
  EXPECT_EQ(RegReadString(kKey, L"Long"), L"");

  // Data without a terminating NUL, or with text after a NUL, of another type.
  const wchar_t kNoNul[] = {L'a', L'b', L'c'};
  // A REG_BINARY value without a NUL still reads as text.
  WriteUserBinary(kKey, L"Raw", REG_BINARY, kNoNul, sizeof(kNoNul));
  EXPECT_EQ(RegReadString(kKey, L"Raw"), L"abc");
  const wchar_t kEmbedded[] = L"ab\0cd";
  // sizeof covers six characters, the final NUL included; the read stops at the first NUL.
  WriteUserBinary(kKey, L"Raw", REG_SZ, kEmbedded, sizeof(kEmbedded));
  EXPECT_EQ(RegReadString(kKey, L"Raw"), L"ab");

  DeleteUserKey(L"Software\\Kestrova\\ReportTest");
}

TEST(FileVersionTest, OwnVersionResourceIsReadAndCached) {
  ResetSystemInfoCachesForTesting();
  // The test program's own version resource (report_tests.rc).
  EXPECT_EQ(GetFileVersionText(), L"7.65535.300.12");
  // The first call filled the cache; another path does not change it.
  EXPECT_EQ(GetFileVersionText(L"C:\\windows\\system32\\kernel32.dll"), L"7.65535.300.12");

  ResetSystemInfoCachesForTesting();
  wchar_t system_dir[MAX_PATH];
  GetSystemDirectoryW(system_dir, MAX_PATH);
  std::wstring kernel = GetFileVersionText(std::wstring(system_dir) + L"\\kernel32.dll");
  EXPECT_NE(kernel, L"1.0.0.0");
  EXPECT_EQ(std::count(kernel.begin(), kernel.end(), L'.'), 3) << kernel;

  ResetSystemInfoCachesForTesting();
}

TEST(FileVersionTest, FileWithoutVersionGivesDefault) {
  const struct {
    const wchar_t* what;
    std::wstring path;
  } cases[] = {
      {L"missing file", L"C:\\no\\such\\file.exe"},
      {L"file without a version resource", L"Z:\\bin\\sh"},
  };
  for (const auto& c : cases) {
    // The cache is reset for each case, since a cached version would hide the fallback.
    ResetSystemInfoCachesForTesting();
    EXPECT_EQ(GetFileVersionText(c.path), L"1.0.0.0") << c.what;
  }
  ResetSystemInfoCachesForTesting();
}

// As the table shows, 10.0 with build 22000 or higher is WIN11 and below that WIN10; a build
// suffix appears only for the builds listed with one; 5.2, 6.0, 6.4 and 11.0 are unknown; wow64
// picks X64 over X86.
TEST(OsNameTest, NameTable) {
  const struct {
    bool known;
    uint32_t major, minor, build;
    bool wow64;
    const wchar_t* name;
  } cases[] = {
      {true, 10, 0, 19045, true, L"WIN10 X64"},
      {true, 10, 0, 22621, true, L"WIN11 X64"},
      {true, 10, 0, 22000, false, L"WIN11 X86"},
      {true, 10, 0, 21999, false, L"WIN10 X86"},
      {true, 6, 1, 7601, false, L"WIN7_7601 X86"},
      {true, 6, 1, 7600, true, L"WIN7_7600 X64"},
      {true, 6, 1, 7000, true, L"WIN7 X64"},
      {true, 5, 1, 2600, false, L"WINXP_2600 X86"},
      {true, 5, 1, 2500, false, L"WINXP X86"},
      {true, 5, 2, 3790, true, L"WINUnknow X64"},
      {true, 6, 0, 6002, false, L"WINUnknow X86"},
      {true, 6, 2, 9200, true, L"WIN8_9200 X64"},
      {true, 6, 2, 9100, true, L"WIN8 X64"},
      {true, 6, 3, 9600, false, L"WIN81_9600 X86"},
      {true, 6, 3, 9601, false, L"WIN81 X86"},
      {true, 6, 4, 9841, false, L"WINUnknow X86"},
      {true, 10, 0, 10240, true, L"WIN10_10240 X64"},
      {true, 10, 0, 10586, true, L"WIN10_10586 X64"},
      {true, 10, 0, 14393, false, L"WIN10_14393 X86"},
      {true, 10, 1, 10240, false, L"WIN10 X86"},  // not 10.0: falls to the build rule
      {true, 11, 0, 22000, true, L"WINUnknow X64"},
      {false, 10, 0, 19045, true, L"WINUnknow"},  // no version: no architecture word either
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OsNameFromVersion(c.known, c.major, c.minor, c.build, c.wow64), c.name)
        << c.major << "." << c.minor << "." << c.build << (c.wow64 ? " wow64" : "");
  }
}

TEST(OsNameTest, WineReportsWindows7Sp1UnderWow64) {
  // The private prefix reports Windows 7 SP1 and runs this 32-bit program under WOW64.
  EXPECT_EQ(GetOsName(), L"WIN7_7601 X64");
}

// As the cases show, trailing spaces are trimmed and reading stops at a NUL; invalid or cut UTF-8
// gives an empty channel while still returning true; a name that does not end within 260 bytes
// gives false and leaves the output untouched.
TEST(ChannelTest, DecodesPaddedUtf8) {
  const struct {
    const char* what;
    std::string bytes;
    bool result;
    const wchar_t* channel;
  } cases[] = {
      {"name and padding", "official                     ", true, L"official"},
      {"no padding at all", "abc", true, L"abc"},
      {"Chinese name", "\xE6\xB8\xA0\xE9\x81\x93 padding", true, L"\x6E20\x9053"},
      {"padding only", "     ", true, L""},
      {"empty resource", "", true, L""},
      {"text after a NUL is not read", std::string("abc\0def  ", 9), true, L"abc"},
      {"invalid UTF-8", "\xFF\xFE  ", true, L""},
      {"sequence cut by the padding", "ab\xE6\xB8  ", true, L""},
      {"sequence cut by the end", "ab\xE6", true, L""},
      {"encoded surrogate", "\xED\xA0\x80", true, L""},
      {"overlong slash", "\xC0\xAF", true, L""},
      {"above U+10FFFF", "\xF4\x90\x80\x80", true, L""},
      {"four-byte character", "\xF0\x9F\x98\x80 ", true, L"\xD83D\xDE00"},
      {"260 bytes without padding", std::string(260, 'a'), true, nullptr},
      {"name ends within 260 bytes of a longer resource", "long" + std::string(296, ' '), true,
       L"long"},
      {"260-byte name followed by padding", std::string(260, 'a') + "    ", true, nullptr},
      {"name does not end within 260 bytes", std::string(261, 'a'), false, L"untouched"},
  };
  for (const auto& c : cases) {
    std::wstring out = L"untouched";
    bool result = DecodeChannel(c.bytes.data(), c.bytes.size(), &out);
    EXPECT_EQ(result, c.result) << c.what;
    // A null channel in the table stands for 260 'a' characters, since those names are kept whole.
    std::wstring expected = c.channel ? c.channel : std::wstring(260, L'a');
    EXPECT_EQ(out, expected) << c.what;
  }
}

TEST(ChannelTest, ReadsTheProgramsOwnResource) {
  // report_tests.rc carries a 29-byte channel resource like the installer's.
  std::wstring channel;
  ASSERT_TRUE(GetChannel(&channel));
  EXPECT_EQ(channel, L"kestrova-test");
}

// Md5Hex gives the 16-byte digest as 32 upper-case hex digits; Md5Raw writes the digest bytes, of
// which the first and last are checked.
TEST(Md5HexTest, DigestOfTextInUpperCase) {
  EXPECT_EQ(Md5Hex(""), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(Md5Hex("{6B29FC40-CA47-1067-B31D-00DD010662DA}"),
            "B326CB5CFD416B5D67B5FBA872D65D8B");
  uint8_t raw[16];
  Md5Raw("abc", raw);
  EXPECT_EQ(raw[0], 0x90);
  EXPECT_EQ(raw[15], 0x72);
}

}  // namespace

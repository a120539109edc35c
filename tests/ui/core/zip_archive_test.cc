#include "ui/core/zip_archive.h"

#include <gtest/gtest.h>
#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "base/string_util.h"
#include "tests/ui/core/test_files.h"

namespace ui {
namespace {

std::wstring FixturePath(const std::wstring& name) {
  return test::BinaryPath(L"tests/ui/core/zip_fixtures/" + name);
}

std::string ReadFixture(const std::wstring& name) {
  std::string bytes = test::ReadFileBytes(FixturePath(name));
  EXPECT_FALSE(bytes.empty()) << nbase::WideToUtf8(name);
  return bytes;
}

std::string ReadTreeFile(const std::string& name) {
  return test::ReadFileBytes(FixturePath(L"tree\\" + nbase::Utf8ToWide(name)));
}

std::string AsString(const std::vector<unsigned char>& data) {
  return std::string(data.begin(), data.end());
}

void Put16(std::string* bytes, size_t at, uint16_t value) {
  (*bytes)[at] = static_cast<char>(value & 0xFF);
  (*bytes)[at + 1] = static_cast<char>(value >> 8);
}

void Put32(std::string* bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t Get32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

uint16_t Get16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                               (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// Offsets of the central directory headers of an archive without comment, in order.
std::vector<size_t> CentralHeaders(const std::string& bytes) {
  size_t end = bytes.size() - 22;
  std::vector<size_t> headers;
  size_t p = Get32(bytes, end + 16);
  for (uint16_t i = 0; i < Get16(bytes, end + 10); ++i) {
    headers.push_back(p);
    p += 46 + Get16(bytes, p + 28) + Get16(bytes, p + 30) + Get16(bytes, p + 32);
  }
  return headers;
}

const char* const kTreeFiles[] = {
    "skin/layout.xml", "skin/noise.bin", "skin/empty.txt", "skin/Public/CheckBox/Check.ini",
    "skin/bom.xml",
};

// Archives written by real tools: every file comes back byte for byte, directories read as
// empty entries, and look-ups ignore ASCII case.
TEST(ZipArchiveTest, ReadsArchivesOfRealTools) {
  const wchar_t* const archives[] = {
      L"infozip_deflate.zip", L"infozip_stored.zip", L"infozip_stream.zip",
      L"7z_deflate.zip",      L"7z_stored.zip",      L"cmake.zip",
      L"python_deflate.zip",  L"python_stored.zip",  L"python_stream.zip",
      L"python_comment.zip",
  };
  for (const wchar_t* name : archives) {
    SCOPED_TRACE(nbase::WideToUtf8(name));
    std::string bytes = ReadFixture(name);
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(bytes.data(), bytes.size()));
    for (const char* file : kTreeFiles) {
      std::vector<unsigned char> data;
      ASSERT_TRUE(archive.ReadEntry(file, &data)) << file;
      EXPECT_EQ(AsString(data), ReadTreeFile(file)) << file;
    }
    std::vector<unsigned char> data;
    EXPECT_TRUE(archive.ReadEntry("SKIN/public/checkbox/CHECK.INI", &data));
    EXPECT_FALSE(archive.ReadEntry("skin/missing.txt", &data));
    for (size_t i = 0; i < archive.entries().size(); ++i) {
      if (!archive.entries()[i].IsDirectory()) continue;
      EXPECT_TRUE(archive.ReadEntry(static_cast<int>(i), &data));
      EXPECT_TRUE(data.empty());
    }
  }
}

TEST(ZipArchiveTest, StreamedStdinEntryWithZip64LocalHeaderReads) {
  std::string bytes = ReadFixture(L"infozip_stdin_zip64.zip");
  ZipArchive archive;
  ASSERT_TRUE(archive.Open(bytes.data(), bytes.size()));
  std::vector<unsigned char> data;
  ASSERT_TRUE(archive.ReadEntry("-", &data));
  EXPECT_EQ(AsString(data), ReadTreeFile("skin/layout.xml"));
}

// Encrypted entries and methods other than store and deflate are refused one by one; the
// readable entries of the same archive still read.
TEST(ZipArchiveTest, RefusesEncryptedAndUnknownMethods) {
  struct Case {
    const wchar_t* archive;
    const char* refused;
    const char* readable;
  } cases[] = {
      {L"infozip_encrypted.zip", "skin/layout.xml", nullptr},
      {L"7z_deflate64.zip", "skin/layout.xml", "skin/noise.bin"},
      {L"7z_bzip2.zip", "skin/layout.xml", "skin/noise.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(nbase::WideToUtf8(c.archive));
    std::string bytes = ReadFixture(c.archive);
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(bytes.data(), bytes.size()));
    std::vector<unsigned char> data;
    EXPECT_FALSE(archive.ReadEntry(c.refused, &data));
    if (c.readable != nullptr) {
      ASSERT_TRUE(archive.ReadEntry(c.readable, &data));
      EXPECT_EQ(AsString(data), ReadTreeFile(c.readable));
    }
  }
}

// A real zip bomb: 40 MiB of zeros in 40 KiB. Refused as declared, and refused when its declared
// size is lowered so that it would inflate past it.
TEST(ZipArchiveTest, RefusesEntriesThatInflateTooFar) {
  std::string bytes = ReadFixture(L"bomb.zip");
  ZipArchive archive;
  ASSERT_TRUE(archive.Open(bytes.data(), bytes.size()));
  std::vector<unsigned char> data;
  EXPECT_FALSE(archive.ReadEntry("zeros.bin", &data));
  ASSERT_TRUE(archive.ReadEntry("small.txt", &data));

  // Lower the declared size in both headers, so only the inflation itself can notice.
  size_t header = CentralHeaders(bytes)[0];
  Put32(&bytes, header + 24, 1024 * 1024);
  Put32(&bytes, Get32(bytes, header + 42) + 22, 1024 * 1024);
  ASSERT_TRUE(archive.Open(bytes.data(), bytes.size()));
  EXPECT_FALSE(archive.ReadEntry("zeros.bin", &data));
  EXPECT_TRUE(archive.ReadEntry("small.txt", &data));
}

struct Damage {
  const char* what;
  void (*apply)(std::string* bytes, size_t central, size_t local);
  bool opens;  // the archive still opens; the damaged entry must not read
};

// Each case damages the first entry (a deflated file of Python's archive) or the directory.
const Damage kDamages[] = {
    {"local offset past the end",
     [](std::string* b, size_t c, size_t) { Put32(b, c + 42, static_cast<uint32_t>(b->size())); }, true},
    {"local offset at the directory", [](std::string* b, size_t c, size_t) { Put32(b, c + 42, static_cast<uint32_t>(c)); }, true},
    {"compressed size past the end", [](std::string* b, size_t c, size_t) { Put32(b, c + 20, 0x7FFFFFF0); }, true},
    {"uncompressed size one larger", [](std::string* b, size_t c, size_t) { Put32(b, c + 24, Get32(*b, c + 24) + 1); }, true},
    {"uncompressed size one smaller", [](std::string* b, size_t c, size_t) { Put32(b, c + 24, Get32(*b, c + 24) - 1); }, true},
    {"huge uncompressed size", [](std::string* b, size_t c, size_t) { Put32(b, c + 24, 0xFFFFFFF0); }, true},
    {"ZIP64 size markers", [](std::string* b, size_t c, size_t) { Put32(b, c + 20, 0xFFFFFFFF); Put32(b, c + 24, 0xFFFFFFFF); }, true},
    {"CRC mismatch", [](std::string* b, size_t c, size_t) { Put32(b, c + 16, Get32(*b, c + 16) ^ 1); }, true},
    {"data byte changed", [](std::string* b, size_t, size_t l) { (*b)[l + 30 + Get16(*b, l + 26) + 5] ^= 0x20; }, true},
    {"encrypted flag", [](std::string* b, size_t c, size_t) { Put16(b, c + 8, Get16(*b, c + 8) | 1); }, true},
    {"unknown method", [](std::string* b, size_t c, size_t l) { Put16(b, c + 10, 14); Put16(b, l + 8, 14); }, true},
    {"local method differs", [](std::string* b, size_t, size_t l) { Put16(b, l + 8, 0); }, true},
    {"local name differs", [](std::string* b, size_t, size_t l) { (*b)[l + 30] ^= 0x01; }, true},
    {"local name length differs", [](std::string* b, size_t, size_t l) { Put16(b, l + 26, Get16(*b, l + 26) - 1); }, true},
    {"local sizes differ", [](std::string* b, size_t, size_t l) { Put32(b, l + 18, Get32(*b, l + 18) + 1); }, true},
    {"local signature", [](std::string* b, size_t, size_t l) { (*b)[l] = 'X'; }, true},
    {"directory signature", [](std::string* b, size_t c, size_t) { (*b)[c] = 'X'; }, false},
    {"name length past the directory", [](std::string* b, size_t c, size_t) { Put16(b, c + 28, 0xFFFF); }, false},
    {"directory offset past the end", [](std::string* b, size_t, size_t) { Put32(b, b->size() - 6, 0x7FFFFFFF); }, false},
    {"more entries than the directory holds", [](std::string* b, size_t, size_t) {
       Put16(b, b->size() - 12, Get16(*b, b->size() - 12) + 1);
       Put16(b, b->size() - 14, Get16(*b, b->size() - 14) + 1); }, false},
    {"second volume", [](std::string* b, size_t, size_t) { Put16(b, b->size() - 18, 1); }, false},
    {"ZIP64 entry count", [](std::string* b, size_t, size_t) {
       Put16(b, b->size() - 12, 0xFFFF); Put16(b, b->size() - 14, 0xFFFF); }, false},
    {"comment length past the end", [](std::string* b, size_t, size_t) { Put16(b, b->size() - 2, 1); }, false},
};

void ExpectDamagesFailCleanly(const wchar_t* name, bool descriptors) {
  const std::string original = ReadFixture(name);
  int first_index = descriptors ? 0 : 1;  // Python's seekable archive starts with a directory
  size_t central = CentralHeaders(original)[static_cast<size_t>(first_index)];
  size_t local = Get32(original, central + 42);
  std::string first_name = original.substr(central + 46, Get16(original, central + 28));
  ASSERT_EQ(first_name, "skin/layout.xml");
  for (const Damage& damage : kDamages) {
    // With a data descriptor the local header carries no sizes to disagree.
    if (descriptors && strcmp(damage.what, "local sizes differ") == 0) continue;
    SCOPED_TRACE(nbase::WideToUtf8(name) + ": " + damage.what);
    std::string bytes = original;
    damage.apply(&bytes, central, local);
    ZipArchive archive;
    ASSERT_EQ(archive.Open(bytes.data(), bytes.size()), damage.opens);
    std::vector<unsigned char> data;
    EXPECT_FALSE(archive.ReadEntry(first_index, &data));
    EXPECT_FALSE(archive.ReadEntry(first_name, &data));
    if (damage.opens) {
      // The damage stays with its entry.
      ASSERT_TRUE(archive.ReadEntry("skin/bom.xml", &data));
      EXPECT_EQ(AsString(data), ReadTreeFile("skin/bom.xml"));
    }
  }
}

// Python's seekable archive has sizes in the local headers; its streamed one has data
// descriptors, so there only the central directory and the inflation itself catch a bad size.
TEST(ZipArchiveTest, DamagedArchivesFailCleanly) {
  ExpectDamagesFailCleanly(L"python_deflate.zip", false);
  ExpectDamagesFailCleanly(L"python_stream.zip", true);
}

TEST(ZipArchiveTest, TruncatedArchivesNeverOpen) {
  const std::string original = ReadFixture(L"infozip_deflate.zip");
  for (size_t length = 0; length < original.size(); length += 37) {
    std::string bytes = original.substr(0, length);  // a copy of its own: no read beyond it
    ZipArchive archive;
    EXPECT_FALSE(archive.Open(bytes.data(), bytes.size())) << length;
  }
}

// An archive whose first part is cut away but whose directory survives: opening works, every
// entry that now lies outside fails.
TEST(ZipArchiveTest, EntriesOutsideTheDataFailCleanly) {
  std::string bytes = test::MakeStoredZip({{"a.txt", std::string(5000, 'a')}, {"b.txt", "bee"}});
  std::string shifted = bytes.substr(0, 100) + bytes.substr(5030);  // drops most of a.txt
  size_t end = shifted.size() - 22;
  Put32(&shifted, end + 16, Get32(shifted, end + 16) - 4930);
  ZipArchive archive;
  ASSERT_TRUE(archive.Open(shifted.data(), shifted.size()));
  std::vector<unsigned char> data;
  EXPECT_FALSE(archive.ReadEntry("a.txt", &data));
  EXPECT_FALSE(archive.ReadEntry("b.txt", &data));
}

TEST(ZipArchiveTest, NamesOf256BytesOrMoreAreNeverFound) {
  std::string name255 = std::string(251, 'n') + ".txt";
  std::string name256 = std::string(252, 'n') + ".txt";
  std::string bytes = test::MakeStoredZip({{name255, "short"}, {name256, "long"}, {"A/B.txt", "ab"}});
  ZipArchive archive;
  ASSERT_TRUE(archive.Open(bytes.data(), bytes.size()));
  std::vector<unsigned char> data;
  ASSERT_TRUE(archive.ReadEntry(name255, &data));
  EXPECT_EQ(AsString(data), "short");
  EXPECT_FALSE(archive.ReadEntry(name256, &data));
  ASSERT_TRUE(archive.ReadEntry("a/b.TXT", &data));
  EXPECT_EQ(AsString(data), "ab");
}

// The first of two entries with the same name (in any ASCII case) wins, as in directory order.
TEST(ZipArchiveTest, FirstEntryInDirectoryOrderWins) {
  std::string bytes = test::MakeStoredZip({{"X/one.txt", "first"}, {"x/ONE.txt", "second"}});
  ZipArchive archive;
  ASSERT_TRUE(archive.Open(bytes.data(), bytes.size()));
  std::vector<unsigned char> data;
  ASSERT_TRUE(archive.ReadEntry("x/one.txt", &data));
  EXPECT_EQ(AsString(data), "first");
}

TEST(ZipArchiveTest, NotAnArchive) {
  const std::string inputs[] = {"", "PK", std::string(22, '\0'), std::string(100000, 'P'),
                                "PK\x05\x06" + std::string(18, '\0') + "x"};
  for (const std::string& input : inputs) {
    ZipArchive archive;
    EXPECT_FALSE(archive.Open(input.data(), input.size()));
    EXPECT_FALSE(archive.IsOpen());
  }
  ZipArchive empty;
  std::string bytes = test::MakeStoredZip({});
  EXPECT_TRUE(empty.Open(bytes.data(), bytes.size()));
  EXPECT_TRUE(empty.entries().empty());
}

}  // namespace
}  // namespace ui

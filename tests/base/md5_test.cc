/*
 * Checks that every MD5 route gives the same digest: functions loaded from a DLL, the same call
 * with functions that could not be loaded, the built-in implementation and Md5Sum. They are
 * checked against fixed known digests and against each other for every length of a generated
 * input. A separate test covers the hex format.
 */
#include "base/md5.h"

#include <gtest/gtest.h>

#include <string>

namespace nbase {
namespace {

struct Md5Vector {
  std::string input;
  const char* hex;
};

// RFC 1321's test suite plus inputs around the 56- and 64-byte padding boundaries.
std::vector<Md5Vector> KnownVectors() {
  // 55 bytes plus the padding byte and the 8-byte length fill exactly one 64-byte block, 56 bytes
  // need a second block, and 64 bytes fill a block by themselves; the embedded NUL checks that
  // length, not a terminator, ends the input.
  return {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
      {"The quick brown fox jumps over the lazy dog", "9E107D9D372BB6826BD81D3542A419D6"},
      {std::string(55, 'a'), "EF1772B6DFF9A122358552954AD0DF65"},
      {std::string(56, 'a'), "3B0C8AC703F828B04C6C197006D17218"},
      {std::string(64, 'a'), "014842D480B571495A4A0363793F7367"},
      {std::string("a\0b", 3), "70350F6027BCE3713F6B76473084309B"},
  };
}

TEST(Md5Test, SystemAndBuiltInRoutesMatchKnownVectors) {
  Md5Functions system = LoadMd5Functions(L"advapi32.dll");
  ASSERT_TRUE(system.available()) << "advapi32 exports MD5Init/MD5Update/MD5Final";
  // kernel32 lacks these exports, so this set is unavailable, yet the digests below must still be
  // correct.
  Md5Functions missing = LoadMd5Functions(L"kernel32.dll");
  ASSERT_FALSE(missing.available());
  for (const Md5Vector& v : KnownVectors()) {
    // Only the first 20 characters go into the trace, because some inputs are long.
    SCOPED_TRACE(v.input.substr(0, 20) + "... length " + std::to_string(v.input.size()));
    EXPECT_EQ(Md5DigestToHex(Md5SumWith(system, v.input.data(), v.input.size())), v.hex);
    EXPECT_EQ(Md5DigestToHex(Md5SumWith(missing, v.input.data(), v.input.size())), v.hex);
    EXPECT_EQ(Md5DigestToHex(BuiltInMd5Sum(v.input.data(), v.input.size())), v.hex);
    EXPECT_EQ(Md5DigestToHex(Md5Sum(v.input)), v.hex);
  }
}

TEST(Md5Test, RoutesAgreeOnEveryLengthAcrossSeveralBlocks) {
  Md5Functions system = LoadMd5Functions(L"advapi32.dll");
  ASSERT_TRUE(system.available());
  std::string data;
  uint32_t seed = 12345;
  for (int i = 0; i < 300; ++i) {
    // A fixed-seed linear congruential step gives the same 300 bytes on every run, spanning
    // several 64-byte blocks.
    seed = seed * 1103515245u + 12345u;
    data.push_back(static_cast<char>(seed >> 16));
  }
  // Every length from 0 through 300 inclusive is tried, so each padding case comes up several
  // times.
  for (size_t length = 0; length <= data.size(); ++length) {
    ASSERT_EQ(Md5SumWith(system, data.data(), length), BuiltInMd5Sum(data.data(), length))
        << "length " << length;
  }
}

TEST(Md5Test, HexIsUpperCaseWithLeadingZeros) {
  // Bytes not listed are zero, and each byte becomes two upper-case hex digits, 32 characters in
  // all.
  Md5Digest digest = {0x00, 0x01, 0x0a, 0xf0, 0xff};
  EXPECT_EQ(Md5DigestToHex(digest), "00010AF0FF0000000000000000000000");
}

}  // namespace
}  // namespace nbase

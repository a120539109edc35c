/*
 * Checks the URL cipher against fixed data: DES ECB against the known-answer vectors in the JSON
 * file, service answers deciphered back to their URLs, the Base64 decoder's rules and bounds, the
 * timestamp length the key needs, and the limit on cipher bytes. Two local helpers build hex and
 * Base64 inputs without calling the code under test. The fixture reads and parses the vector file
 * before each test of its group and frees the cJSON tree afterwards.
 */
#include "net/url_cipher.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/md5.h"
#include "cjson/cJSON.h"
#include "gtest/gtest.h"

namespace {

// Takes two hex digits per byte; a lone trailing digit is dropped because the loop needs both
// characters of a pair, so "0a1" gives the single byte 0x0A.
std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Standard Base64 with '=' padding, used to build cipher texts for the decoder under test.
std::string Base64Of(const std::vector<uint8_t>& bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Packs up to three bytes into 24 bits; missing bytes of a short tail stay zero.
    uint32_t bits = bytes[i] << 16;
    if (i + 1 < bytes.size()) bits |= bytes[i + 1] << 8;
    if (i + 2 < bytes.size()) bits |= bytes[i + 2];
    for (size_t j = 0; j < 4; ++j) {
      // A character is written while i + j <= size, so a one-byte tail gives two characters and
      // two '=', and a two-byte tail three and one '='; four bytes give "xxxx" plus "xx==".
      out += i + j <= bytes.size() ? kAlphabet[(bits >> (18 - 6 * j)) & 0x3F] : '=';
    }
  }
  return out;
}

// The known answers the stand-in's cipher (pycryptodome) is checked against as well.
class UrlCipherVectors : public ::testing::Test {
 protected:
  // The ASSERTs here end the test before its body runs when the file is missing or not valid JSON.
  void SetUp() override {
    FILE* file = fopen(KESTROVA_DES_VECTORS, "rb");
    ASSERT_NE(file, nullptr) << KESTROVA_DES_VECTORS;
    std::string text;
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, read);
    fclose(file);
    // cJSON_Parse needs NUL-terminated text, which c_str supplies.
    root_ = cJSON_Parse(text.c_str());
    ASSERT_NE(root_, nullptr);
  }
  void TearDown() override { cJSON_Delete(root_); }
  // Returns the string member `key` of `item`.
  static std::string Text(const cJSON* item, const char* key) {
    return cJSON_GetObjectItem(item, key)->valuestring;
  }
  cJSON* root_ = nullptr;
};

// Each vector is one 8-byte DES block, encrypted and then decrypted with the same key.
TEST_F(UrlCipherVectors, DesMatchesPublishedVectorsBothWays) {
  const cJSON* vector = nullptr;
  int count = 0;
  cJSON_ArrayForEach(vector, cJSON_GetObjectItem(root_, "des_ecb")) {
    std::vector<uint8_t> key = FromHex(Text(vector, "key"));
    std::vector<uint8_t> plain = FromHex(Text(vector, "plaintext"));
    std::vector<uint8_t> cipher = FromHex(Text(vector, "ciphertext"));
    uint8_t out[8];
    net::DesEncryptEcb(key.data(), plain.data(), 8, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), cipher) << Text(vector, "source");
    net::DesDecryptEcb(key.data(), cipher.data(), 8, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), plain) << Text(vector, "source");
    ++count;
  }
  // Guards against an empty or renamed "des_ecb" list, which would otherwise pass with no checks
  // at all.
  EXPECT_GE(count, 5);
}

// Each case checks three stages in turn: the key text built from the timestamp, the MD5 hex of
// that key text, and the full decipher of the Base64 answer.
TEST_F(UrlCipherVectors, ServiceAnswersDecipherToTheirUrls) {
  const cJSON* item = nullptr;
  cJSON_ArrayForEach(item, cJSON_GetObjectItem(cJSON_GetObjectItem(root_, "url_cipher"), "cases")) {
    std::string timestamp = Text(item, "timestamp");
    EXPECT_EQ(net::BuildUrlKey(timestamp), Text(item, "key_text"));
    EXPECT_EQ(nbase::Md5DigestToHex(nbase::Md5Sum(Text(item, "key_text"))), Text(item, "key_md5"));
    EXPECT_EQ(net::DecipherPackageUrl(Text(item, "cipher_base64"), timestamp), Text(item, "url"));
  }
}

// Expected results are a byte count on success or a negative code: -2 for malformed text, -1 for
// null input (and -3 for a buffer too small, tested below).
TEST(UrlCipherTest, Base64DecodeRules) {
  struct Case {
    const char* text;
    int expected;  // bytes or error code
    const char* bytes;
  } cases[] = {
      {"aHR0cA==", 4, "http"},
      {" \t aHR0cA==\r\n \t", 4, "http"},   // leading blanks, trailing white space
      {"aHR0cDo=", 5, "http:"},
      {"aHR0", 3, "htt"},
      {"aHR0cA==aHR0", 4, "http"},          // the first "=" of a group ends the text
      {"", 0, ""},
      {"aHR0c", -2, nullptr},               // not a multiple of 4
      {"aHR0c!==", -2, nullptr},            // outside the alphabet
      {"aHR0\xc3\xa4==", -2, nullptr},      // bytes of 128 and above
      {"aH R0cA=", -2, nullptr},            // inner blanks are not skipped
  };
  for (const Case& c : cases) {
    uint8_t out[16] = {};
    int result = net::Base64Decode(c.text, out, sizeof(out));
    EXPECT_EQ(result, c.expected) << c.text;
    // Only successful cases have bytes to compare.
    if (c.bytes != nullptr && result >= 0) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(out), result), c.bytes) << c.text;
    }
  }
  EXPECT_EQ(net::Base64Decode(nullptr, nullptr, 0), -1);
}

// "aHR0cDovL2E=" decodes to 8 bytes; with capacity 6 the call must fail with -3 and leave the
// guard byte at index 6 unchanged.
TEST(UrlCipherTest, Base64NeverWritesPastItsBuffer) {
  uint8_t out[8];
  out[6] = 0xAB;  // guard: capacity 6 below
  EXPECT_EQ(net::Base64Decode("aHR0cDovL2E=", out, 6), -3);  // 8 bytes do not fit in 6
  EXPECT_EQ(out[6], 0xAB);
}

// With four characters the key is empty, and deciphering with such a timestamp also yields empty
// text.
TEST(UrlCipherTest, KeyNeedsFiveTimestampCharacters) {
  EXPECT_EQ(net::BuildUrlKey("1234"), "");
  EXPECT_EQ(net::BuildUrlKey("12345"), "q4WmzTa8L2341234");
  EXPECT_EQ(net::DecipherPackageUrl("aHR0cA==", "1234"), "");
}

// Builds cipher texts of exactly 1000 and 1001 bytes; only the first may decipher.
TEST(UrlCipherTest, AtMostAThousandCipherBytes) {
  const std::string timestamp = "1712345678";
  nbase::Md5Digest key = nbase::Md5Sum(net::BuildUrlKey(timestamp));
  for (size_t length : {1000u, 1001u}) {
    // Eight spare zero bytes give the encryptor room for a last partial block.
    std::vector<uint8_t> plain(length + 8, 0);
    // The prefix is 17 characters, so the URL is exactly `length` bytes: 17 + (1000 - 17) = 1000.
    std::string url = "http://127.0.0.1/" + std::string(length - 17, 'a');
    std::copy(url.begin(), url.end(), plain.begin());
    std::vector<uint8_t> cipher(plain.size());
    net::DesEncryptEcb(key.data(), plain.data(), length, cipher.data());
    cipher.resize(length);  // a tail that is not a whole block decodes to these many bytes
    std::string deciphered = net::DecipherPackageUrl(Base64Of(cipher), timestamp);
    if (length == 1000) {
      EXPECT_EQ(deciphered, url);
    } else {
      EXPECT_EQ(deciphered, "") << "1001 decoded bytes fail the attempt";
    }
  }
}

}  // namespace

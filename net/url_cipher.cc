#include "net/url_cipher.h"

#include <string.h>

#include "base/md5.h"

namespace net {
namespace {

// The standard DES tables; entries count bits from 1 at the most significant end.
const uint8_t kInitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
const uint8_t kFinalPermutation[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
const uint8_t kExpansion[48] = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
const uint8_t kPermutation[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                  2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
const uint8_t kPermutedChoice1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
    35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
    46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
const uint8_t kPermutedChoice2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
    26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
    51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
const uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
const uint8_t kSBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,
     0,  15, 7,  4, 14, 2,  13, 1,  10, 6,  12, 11, 9,  5,  3, 8,
     4,  1,  14, 8, 13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5, 0,
     15, 12, 8,  2, 4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6, 13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10,
     3,  13, 4,  7,  15, 2,  8,  14, 12, 0, 1,  10, 6,  9, 11, 5,
     0,  14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,  9,  3, 2,  15,
     13, 8,  10, 1,  3,  15, 4,  2,  11, 6, 7,  12, 0,  5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,
     13, 7,  0,  9,  3, 4,  6,  10, 2,  8,  5,  14, 12, 11, 15, 1,
     13, 6,  4,  9,  8, 15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,
     1,  10, 13, 0,  6, 9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3, 0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15,
     13, 8,  11, 5, 6,  15, 0,  3,  4,  7, 2, 12, 1,  10, 14, 9,
     10, 6,  9,  0, 12, 11, 7,  13, 15, 1, 3, 14, 5,  2,  8,  4,
     3,  15, 0,  6, 10, 1,  13, 8,  9,  4, 5, 11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,
     14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10, 3,  9, 8,  6,
     4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3, 0,  14,
     11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4, 5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11,
     10, 15, 4,  2,  7, 12, 9,  5,  6,  1,  13, 14, 0,  11, 3,  8,
     9,  14, 15, 5,  2, 8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,
     4,  3,  2,  12, 9, 5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9, 7,  5,  10, 6, 1,
     13, 0,  11, 7,  4,  9, 1,  10, 14, 3,  5, 12, 2,  15, 8, 6,
     1,  4,  11, 13, 12, 3, 7,  14, 10, 15, 6, 8,  0,  5,  9, 2,
     6,  11, 13, 8,  1,  4, 10, 7,  9,  5,  0, 15, 14, 2,  3, 12},
    {13, 2,  8,  4, 6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,
     1,  15, 13, 8, 10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9,  2,
     7,  11, 4,  1, 9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,
     2,  1,  14, 7, 4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Output bit i (from the most significant) is input bit table[i] of an |in_bits|-bit value.
uint64_t Permute(uint64_t in, int in_bits, const uint8_t* table, int out_bits) {
  uint64_t out = 0;
  for (int i = 0; i < out_bits; ++i) {
    out = (out << 1) | ((in >> (in_bits - table[i])) & 1);
  }
  return out;
}

void KeySchedule(const uint8_t key[8], uint64_t round_keys[16]) {
  uint64_t whole = 0;
  for (int i = 0; i < 8; ++i) whole = (whole << 8) | key[i];
  uint64_t cd = Permute(whole, 64, kPermutedChoice1, 56);
  uint32_t c = static_cast<uint32_t>(cd >> 28) & 0x0FFFFFFF;
  uint32_t d = static_cast<uint32_t>(cd) & 0x0FFFFFFF;
  for (int round = 0; round < 16; ++round) {
    int shift = kShifts[round];
    c = ((c << shift) | (c >> (28 - shift))) & 0x0FFFFFFF;
    d = ((d << shift) | (d >> (28 - shift))) & 0x0FFFFFFF;
    round_keys[round] = Permute((static_cast<uint64_t>(c) << 28) | d, 56, kPermutedChoice2, 48);
  }
}

uint32_t Feistel(uint32_t half, uint64_t round_key) {
  uint64_t mixed = Permute(half, 32, kExpansion, 48) ^ round_key;
  uint32_t substituted = 0;
  for (int box = 0; box < 8; ++box) {
    int six = static_cast<int>(mixed >> (42 - 6 * box)) & 0x3F;
    int row = ((six & 0x20) >> 4) | (six & 1);
    int column = (six >> 1) & 0xF;
    substituted = (substituted << 4) | kSBoxes[box][row * 16 + column];
  }
  return static_cast<uint32_t>(Permute(substituted, 32, kPermutation, 32));
}

// One block; deciphering applies the round keys from the 16th to the 1st.
void CryptBlock(const uint64_t round_keys[16], bool decrypt, const uint8_t in[8],
                uint8_t out[8]) {
  uint64_t block = 0;
  for (int i = 0; i < 8; ++i) block = (block << 8) | in[i];
  block = Permute(block, 64, kInitialPermutation, 64);
  uint32_t left = static_cast<uint32_t>(block >> 32);
  uint32_t right = static_cast<uint32_t>(block);
  for (int round = 0; round < 16; ++round) {
    uint32_t next = left ^ Feistel(right, round_keys[decrypt ? 15 - round : round]);
    left = right;
    right = next;
  }
  block = Permute((static_cast<uint64_t>(right) << 32) | left, 64, kFinalPermutation, 64);
  for (int i = 7; i >= 0; --i, block >>= 8) out[i] = static_cast<uint8_t>(block);
}

void CryptEcb(const uint8_t key[8], bool decrypt, const uint8_t* data, size_t length,
              uint8_t* out) {
  uint64_t round_keys[16];
  KeySchedule(key, round_keys);
  for (size_t offset = 0; offset < length; offset += 8) {
    uint8_t block[8] = {};
    memcpy(block, data + offset, length - offset < 8 ? length - offset : 8);
    CryptBlock(round_keys, decrypt, block, out + offset);
  }
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string BuildUrlKey(const std::string& timestamp) {
  size_t n = timestamp.size();
  if (n < 5) return std::string();
  return std::string(kUrlKeyConstant + 1, 9) + timestamp.substr(1, 3) + timestamp.substr(n - 5, 4);
}

int Base64Decode(const char* text, uint8_t* out, size_t capacity) {
  if (text == nullptr) return -1;
  while (*text == ' ' || *text == '\t') ++text;
  size_t length = strlen(text);
  while (length > 0 && strchr(" \t\r\n", text[length - 1]) != nullptr) --length;
  if (length % 4 != 0) return -2;
  size_t written = 0;
  for (size_t group = 0; group < length; group += 4) {
    int values[4];
    int count = 0;  // characters of the group before its first "="
    for (int i = 0; i < 4; ++i) {
      char c = text[group + i];
      if (static_cast<unsigned char>(c) >= 128) return -2;
      if (c == '=') break;
      values[i] = Base64Value(c);
      if (values[i] < 0) return -2;
      ++count;
    }
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = (bits << 6) | (i < count ? values[i] : 0);
    int bytes = count == 4 ? 3 : (count >= 2 ? count - 1 : 0);
    if (written + bytes > capacity) return -3;
    for (int i = 0; i < bytes; ++i) out[written++] = static_cast<uint8_t>(bits >> (16 - 8 * i));
    if (count < 4) break;  // padding ends the text
  }
  return static_cast<int>(written);
}

void DesDecryptEcb(const uint8_t key[8], const uint8_t* data, size_t length, uint8_t* out) {
  CryptEcb(key, true, data, length, out);
}

void DesEncryptEcb(const uint8_t key[8], const uint8_t* data, size_t length, uint8_t* out) {
  CryptEcb(key, false, data, length, out);
}

std::string DecipherPackageUrl(const std::string& url_base64, const std::string& timestamp) {
  std::string key_text = BuildUrlKey(timestamp);
  if (key_text.empty()) return std::string();
  // Sized as the service's answers have always been: a longer text fails like a malformed one.
  static constexpr size_t kDecodeCapacity = 4094;
  static constexpr int kMaxCipherBytes = 1000;
  uint8_t decoded[kDecodeCapacity];
  int length = Base64Decode(url_base64.c_str(), decoded, sizeof(decoded));
  if (length < 1 || length > kMaxCipherBytes) return std::string();
  nbase::Md5Digest digest = nbase::Md5Sum(key_text);
  uint8_t plain[kMaxCipherBytes + 8] = {};
  DesDecryptEcb(digest.data(), decoded, static_cast<size_t>(length), plain);
  return std::string(reinterpret_cast<const char*>(plain));  // up to the first zero byte
}

}  // namespace net

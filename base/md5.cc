/*
 * Computes MD5 digests either through the MD5Init, MD5Update and MD5Final exports of a system DLL
 * or through a built-in streaming implementation. Md5SumWith picks the system path only when all
 * three entry points were found. BuiltInMd5 gathers input into a 64-byte block, transforms each
 * full block into a four-word state, and on Final pads the message and appends its bit length
 * before reading the state out little-endian. SystemMd5Sum casts the generic entry points back to
 * their real signatures and feeds the data in pieces a 32-bit length can hold.
 */
#include "base/md5.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "base/system_library.h"

namespace nbase {
namespace {

// The context layout advapi32's MD5 functions work on.
struct SystemMd5Context {
  // The digest is read back at its offset after the final call, so these fields must keep this
  // order and these sizes.
  ULONG count[2];
  ULONG state[4];
  unsigned char input[64];
  unsigned char digest[16];
};
using SystemMd5Init = void(WINAPI*)(SystemMd5Context*);
using SystemMd5Update = void(WINAPI*)(SystemMd5Context*, const unsigned char*, unsigned int);
using SystemMd5Final = void(WINAPI*)(SystemMd5Context*);

// Per-step additive constants: the integer part of 2^32 * |sin(i + 1)|.
constexpr uint32_t kSineTable[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Left-rotation amounts, four per round.
constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// The shift amounts come only from kShifts (4 to 23), so 32 - bits never reaches 32 and neither
// shift is undefined.
uint32_t RotateLeft(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

// Streaming MD5 over 64-byte blocks, little-endian words throughout.
class BuiltInMd5 {
 public:
  // Example: used_ 60 and length 10 copy 4 bytes, transform the full block, then start a new block
  // with 6 bytes, leaving used_ at 6.
  void Update(const uint8_t* data, size_t length) {
    total_length_ += length;
    while (length > 0) {
      size_t take = std::min(length, sizeof(block_) - used_);
      memcpy(block_ + used_, data, take);
      used_ += take;
      data += take;
      length -= take;
      if (used_ == sizeof(block_)) {
        Transform(block_);
        used_ = 0;
      }
    }
  }

  // The bit length is taken before padding, because the padding's own Update calls also add to
  // total_length_. Final does not reset the state, so each object yields one digest.
  Md5Digest Final() {
    // Padding: one 0x80 byte, zeros up to 56 mod 64, then the bit length as 64 bits.
    uint64_t bit_length = total_length_ * 8;
    static const uint8_t kPadding[64] = {0x80};
    // Example: used_ 55 pads 1 byte and the 8 length bytes end one block; used_ 56 pads 64 bytes
    // (0x80 and 63 zeros), which spill into a second block.
    size_t pad = used_ < 56 ? 56 - used_ : 120 - used_;
    Update(kPadding, pad);
    uint8_t length_bytes[8];
    for (int i = 0; i < 8; ++i) length_bytes[i] = static_cast<uint8_t>(bit_length >> (8 * i));
    Update(length_bytes, sizeof(length_bytes));
    Md5Digest digest;
    // Little-endian output: byte 0 is the low byte of state_[0], byte 4 the low byte of state_[1].
    for (int i = 0; i < 16; ++i) digest[i] = static_cast<uint8_t>(state_[i / 4] >> (8 * (i % 4)));
    return digest;
  }

 private:
  void Transform(const uint8_t* block) {
    uint32_t words[16];
    for (int i = 0; i < 16; ++i) {
      // The top byte is cast before shifting by 24 so that a set high bit does not overflow a
      // signed int.
      words[i] = block[4 * i] | (block[4 * i + 1] << 8) | (block[4 * i + 2] << 16) |
                 (static_cast<uint32_t>(block[4 * i + 3]) << 24);
    }
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (int step = 0; step < 64; ++step) {
      int round = step / 16;
      uint32_t mixed;
      int index;
      switch (round) {
        case 0: mixed = (b & c) | (~b & d); index = step; break;
        case 1: mixed = (d & b) | (~d & c); index = (5 * step + 1) % 16; break;
        case 2: mixed = b ^ c ^ d; index = (3 * step + 5) % 16; break;
        default: mixed = c ^ (b | ~d); index = (7 * step) % 16; break;
      }
      uint32_t rotated = RotateLeft(a + mixed + kSineTable[step] + words[index],
                                    kShifts[round][step % 4]);
      // The four registers rotate each step; only b takes the new value.
      a = d;
      d = c;
      c = b;
      b += rotated;
    }
    // The block's result is added to the running state, not stored over it.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
  }

  uint32_t state_[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  uint64_t total_length_ = 0;
  uint8_t block_[64] = {};
  size_t used_ = 0;
};

Md5Digest SystemMd5Sum(const Md5Functions& functions, const uint8_t* data, size_t length) {
  SystemMd5Context context = {};
  reinterpret_cast<SystemMd5Init>(functions.init)(&context);
  auto update = reinterpret_cast<SystemMd5Update>(functions.update);
  // The system function takes a 32-bit length; feed larger inputs in pieces.
  const size_t kChunk = 1u << 30;
  // A do-while makes an empty input still call update once, with length 0.
  do {
    size_t take = std::min(length, kChunk);
    update(&context, data, static_cast<unsigned int>(take));
    data += take;
    length -= take;
  } while (length > 0);
  reinterpret_cast<SystemMd5Final>(functions.final)(&context);
  Md5Digest digest;
  memcpy(digest.data(), context.digest, digest.size());
  return digest;
}

}  // namespace

Md5Functions LoadMd5Functions(const wchar_t* dll_name) {
  Md5Functions functions;
  HMODULE module = LoadSystemLibrary(dll_name);
  // Entries not found stay null, so available() is false and Md5SumWith falls back to the built-in
  // code.
  if (!module) return functions;
  functions.init = reinterpret_cast<Md5Functions::Proc>(GetProcAddress(module, "MD5Init"));
  functions.update = reinterpret_cast<Md5Functions::Proc>(GetProcAddress(module, "MD5Update"));
  functions.final = reinterpret_cast<Md5Functions::Proc>(GetProcAddress(module, "MD5Final"));
  return functions;
}

Md5Digest Md5SumWith(const Md5Functions& functions, const void* data, size_t length) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (functions.available()) return SystemMd5Sum(functions, bytes, length);
  return BuiltInMd5Sum(data, length);
}

Md5Digest Md5Sum(const void* data, size_t length) {
  // Looked up once; the table is never freed, advapi32 stays loaded for the whole process.
  static const Md5Functions functions = LoadMd5Functions(L"advapi32.dll");
  return Md5SumWith(functions, data, length);
}

Md5Digest Md5Sum(const std::string& data) { return Md5Sum(data.data(), data.size()); }

Md5Digest BuiltInMd5Sum(const void* data, size_t length) {
  BuiltInMd5 md5;
  md5.Update(static_cast<const uint8_t*>(data), length);
  return md5.Final();
}

std::string Md5DigestToHex(const Md5Digest& digest) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(digest.size() * 2);
  for (uint8_t byte : digest) {
    // The high nibble comes first: the byte 0x3C gives "3C".
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0F]);
  }
  return hex;
}

}  // namespace nbase

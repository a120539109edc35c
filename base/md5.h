#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace nbase {

// An MD5 digest (RFC 1321): 16 bytes.
using Md5Digest = std::array<uint8_t, 16>;

// The MD5 functions a system DLL may export (advapi32 does on every Windows version the program
// supports). Entries are null when the DLL lacks them.
struct Md5Functions {
  using Proc = void (*)();
  Proc init = nullptr;
  Proc update = nullptr;
  Proc final = nullptr;

  bool available() const { return init && update && final; }
};

// Looks up MD5Init, MD5Update and MD5Final in |dll_name|, loaded from the system folder.
Md5Functions LoadMd5Functions(const wchar_t* dll_name);

// Digest of |length| bytes through |functions| when all three are there, otherwise through the
// built-in implementation; both give the same output.
Md5Digest Md5SumWith(const Md5Functions& functions, const void* data, size_t length);

// Digest through advapi32's functions, looked up once per process, or the built-in code when
// they are missing.
Md5Digest Md5Sum(const void* data, size_t length);
Md5Digest Md5Sum(const std::string& data);

// The built-in implementation alone.
Md5Digest BuiltInMd5Sum(const void* data, size_t length);

// 32 upper-case hexadecimal digits.
std::string Md5DigestToHex(const Md5Digest& digest);

}  // namespace nbase

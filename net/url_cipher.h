#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

// The package service hands out the download URL enciphered: single DES in ECB mode, keyed by
// the first 8 bytes of the MD5 of a key text built from a shared constant and the answer's
// timestamp, then Base64. These are the pieces that undo it.
namespace net {

// The shared constant the key text is built from.
inline constexpr char kUrlKeyConstant[] = "Rq4WmzTa8Lp";

// The 16-character key text for |timestamp|: the constant's 2nd to 10th characters, the
// timestamp's 2nd to 4th, and the four before its last. Empty when the timestamp has fewer
// than 5 characters and no key can be built.
std::string BuildUrlKey(const std::string& timestamp);

// Decodes standard Base64 ("=" padded) into |out|, at most |capacity| bytes. Leading spaces and
// tabs and trailing white space are ignored; decoding stops at the first "=" of a group.
// Returns the number of bytes written, -1 for a null text, -2 for malformed input (a byte
// outside the alphabet, a length that is not a multiple of 4) and -3 when the result would
// not fit.
int Base64Decode(const char* text, uint8_t* out, size_t capacity);

// Deciphers |length| bytes with single DES in ECB mode under the 8-byte |key|; the last block
// is filled up with zero bytes, so ceil(length / 8) * 8 bytes are written to |out|.
void DesDecryptEcb(const uint8_t key[8], const uint8_t* data, size_t length, uint8_t* out);

// The same, enciphering (the other direction, for tests and tools).
void DesEncryptEcb(const uint8_t key[8], const uint8_t* data, size_t length, uint8_t* out);

// The deciphered bytes of a service answer's "url" member, up to the first zero byte, keyed by
// its "timestamp" member (MD5 through the system's functions). Empty when the key cannot be
// built or the text does not decode to 1 to 1000 bytes.
std::string DecipherPackageUrl(const std::string& url_base64, const std::string& timestamp);

}  // namespace net

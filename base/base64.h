#pragma once

#include <cstddef>
#include <string>

namespace nbase {

// Standard Base64 (alphabet A-Z, a-z, 0-9, "+", "/"), padded with "=" to a multiple of four
// characters, without line breaks.
std::string Base64Encode(const void* data, size_t length);
std::string Base64Encode(const std::string& bytes);

}  // namespace nbase

/*
 * Reads the behaviour block appended to a test package file. ReadPackageBehaviour checks that the
 * last 16 bytes start with the magic text and takes the block size from the footer's last four
 * bytes. It then reads that many bytes just before the footer and hands them to
 * ParsePackageBehaviour. Each line that is parsed overwrites one field of *behaviour_out, and
 * fields no line names keep their values.
 */
#include "tests/support/test_package/package_behaviour.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Only the eight letters are compared (memcmp of 8), never the array's terminating zero.
constexpr char kFooterMagic[] = "KTPKGEND";
constexpr DWORD kFooterSize = 16;
// A block larger than this is not ours: the footer was damaged or is a coincidence.
constexpr DWORD kMaxBlockSize = 64 * 1024;

DWORD ReadLittleEndian32(const unsigned char* bytes) {
  // Byte 3 is cast to DWORD before its shift so that the value is not shifted into the sign bit of
  // an int. For example, the bytes 00 01 00 00 give 256.
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<DWORD>(bytes[3]) << 24);
}

// Succeeds only when all `size` bytes were read, so a short read near the end of the file fails.
bool ReadAt(HANDLE file, LONGLONG offset, DWORD size, std::vector<unsigned char>* bytes_out) {
  LARGE_INTEGER position;
  position.QuadPart = offset;
  bytes_out->resize(size);
  DWORD read = 0;
  return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) &&
         ReadFile(file, bytes_out->data(), size, &read, nullptr) && read == size;
}

// Numbers may be decimal, negative (exit codes such as -1073741811) or 0x-prefixed hexadecimal.
bool ParseNumber(const std::string& text, DWORD* value_out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // Base 0 accepts a "0x" prefix and also treats a leading 0 as octal ("010" is 8). Trailing text
  // such as "5ms" is rejected, and so is any value outside the 32-bit range. Negative values wrap
  // on the cast, so -1 becomes 0xFFFFFFFF and -1073741811 becomes 0xC000000D.
  long long value = std::strtoll(text.c_str(), &end, 0);
  if (*end != '\0' || value < -2147483648LL || value > 0xFFFFFFFFLL) return false;
  *value_out = static_cast<DWORD>(value);
  return true;
}

bool ParseConfig(const std::string& text, PackageBehaviour::ConfigFile* config_out) {
  if (text == "macro") {
    *config_out = PackageBehaviour::ConfigFile::kWithMacro;
  } else if (text == "no_macro") {
    *config_out = PackageBehaviour::ConfigFile::kWithoutMacro;
  } else if (text == "none") {
    *config_out = PackageBehaviour::ConfigFile::kNone;
  } else {
    return false;
  }
  return true;
}

bool ApplySetting(const std::string& key, const std::string& value, PackageBehaviour* behaviour) {
  if (key == "delay_ms") return ParseNumber(value, &behaviour->delay_ms);
  if (key == "exit_code") return ParseNumber(value, &behaviour->exit_code);
  if (key == "fail_runs") return ParseNumber(value, &behaviour->fail_runs);
  if (key == "fail_code") return ParseNumber(value, &behaviour->fail_code);
  if (key == "product_stays_ms") return ParseNumber(value, &behaviour->product_stays_ms);
  if (key == "move_self") return ParseNumber(value, &behaviour->move_self);
  if (key == "config") return ParseConfig(value, &behaviour->config);
  // channel takes its value verbatim, including an empty one.
  if (key == "channel") behaviour->channel = value;
  return true;  // a key this package does not know
}

}  // namespace

bool ParsePackageBehaviour(const std::string& text, PackageBehaviour* behaviour_out) {
  size_t start = 0;
  while (start < text.size()) {
    // The last line is handled even without a final newline, and a trailing '\r' is dropped so
    // CRLF text works. Keys are not trimmed, so "delay_ms = 5" has the key "delay_ms ", which is
    // unknown and skipped without error.
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    // Returning false here leaves the fields set by earlier lines already changed in
    // *behaviour_out.
    if (!ApplySetting(line.substr(0, equals), line.substr(equals + 1), behaviour_out)) return false;
  }
  return true;
}

bool ReadPackageBehaviour(const std::wstring& path, PackageBehaviour* behaviour_out) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  std::vector<unsigned char> footer, block;
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= kFooterSize &&
            ReadAt(file, size.QuadPart - kFooterSize, kFooterSize, &footer) &&
            std::memcmp(footer.data(), kFooterMagic, 8) == 0;
  // Footer bytes 8 to 11 hold the image size, which is not needed here; bytes 12 to 15 give the
  // block size.
  DWORD block_size = ok ? ReadLittleEndian32(&footer[12]) : 0;
  // Both terms are bounded, so the DWORD sum cannot overflow. Comparing it with the file size
  // keeps the read inside the file. For example, a 1000-byte file with a 100-byte block is read
  // from offset 884.
  ok = ok && block_size <= kMaxBlockSize && block_size + kFooterSize <= size.QuadPart &&
       ReadAt(file, size.QuadPart - kFooterSize - block_size, block_size, &block);
  CloseHandle(file);
  // A block of size 0 parses as empty text, which succeeds and leaves every field as it was.
  return ok && ParsePackageBehaviour(std::string(block.begin(), block.end()), behaviour_out);
}

#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace ui {

// A read-only ZIP archive over bytes in memory (opened in place: the bytes must outlive it).
// Reads stored and deflated entries. Everything in the archive is untrusted: every offset and
// size is checked against the data, the local header must agree with the central directory, the
// inflated data must match its declared size and CRC, and an entry larger than
// kMaxEntrySize is refused, so a broken or hostile archive gives a clean failure.
class ZipArchive {
 public:
  // Largest uncompressed entry we inflate; skin files and images are far smaller.
  static constexpr uint32_t kMaxEntrySize = 32 * 1024 * 1024;
  // Names this long or longer (in UTF-8 bytes) are never looked up.
  static constexpr size_t kMaxNameLength = 256;

  struct Entry {
    std::string name;  // as stored (UTF-8 or the archiver's code page)
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc32 = 0;
    uint32_t compressed_size = 0;
    uint32_t uncompressed_size = 0;
    uint32_t local_header_offset = 0;
    bool IsDirectory() const { return !name.empty() && name.back() == '/'; }
  };

  ZipArchive() = default;
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  // Reads the end record and the central directory. False (and nothing open) when they are
  // missing, truncated, multi-volume or ZIP64.
  bool Open(const void* data, size_t size);
  void Close();
  bool IsOpen() const { return data_ != nullptr; }

  const std::vector<Entry>& entries() const { return entries_; }
  // Index of the first entry (in directory order) whose name equals name with ASCII letters
  // compared case-insensitively, or -1.
  int FindEntry(const std::string& name) const;
  // The whole uncompressed entry; false for a missing, encrypted, ZIP64 or damaged entry, an
  // unknown method, or one over kMaxEntrySize.
  bool ReadEntry(int index, std::vector<unsigned char>* data_out) const;
  // Same, into memory the caller provides (exactly entries()[index].uncompressed_size bytes).
  bool ReadEntryInto(int index, unsigned char* buffer, size_t buffer_size) const;
  bool ReadEntry(const std::string& name, std::vector<unsigned char>* data_out) const;

 private:
  bool FindEndRecord(size_t* position_out, uint32_t* cd_offset_out, uint32_t* cd_size_out,
                     uint16_t* count_out) const;
  bool ReadCentralDirectory(uint32_t cd_offset, uint32_t cd_size, uint16_t count);
  bool LocateData(const Entry& entry, size_t* data_offset_out) const;
  bool CheckEntry(const Entry& entry, size_t* data_offset_out) const;

  const unsigned char* data_ = nullptr;
  size_t size_ = 0;
  std::vector<Entry> entries_;
  std::unordered_map<std::string, int> index_;  // ASCII-lower-cased name -> first entry
};

// ASCII letters folded to lower case; other bytes (UTF-8 sequences) unchanged.
std::string AsciiToLower(std::string text);

}  // namespace ui

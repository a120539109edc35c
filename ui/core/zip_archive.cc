#include "ui/core/zip_archive.h"

#include <string.h>
#include <zlib.h>

namespace ui {
namespace {

constexpr uint32_t kEndRecordSignature = 0x06054b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr size_t kEndRecordSize = 22;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kMaxCommentSize = 0xFFFF;

constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagDataDescriptor = 0x0008;
constexpr uint16_t kFlagStrongEncryption = 0x0040;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
constexpr uint32_t kZip64Marker = 0xFFFFFFFF;
constexpr uint64_t kMaxDeflateRatio = 1032;

uint16_t Read16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Read32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// True when [offset, offset + length) lies inside [0, limit); computed without overflow.
bool InRange(uint64_t offset, uint64_t length, uint64_t limit) {
  return offset <= limit && length <= limit - offset;
}

bool Inflate(const unsigned char* input, uint32_t input_size, unsigned char* output,
             uint32_t output_size) {
  z_stream stream;
  memset(&stream, 0, sizeof(stream));
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  unsigned char empty = 0;
  stream.next_in = const_cast<unsigned char*>(input);
  stream.avail_in = input_size;
  // zlib refuses a null output pointer even when nothing is to be written.
  stream.next_out = output_size != 0 ? output : &empty;
  stream.avail_out = output_size;
  // One call with the whole output: the stream must end exactly at the declared size; data
  // that would inflate beyond it stops with Z_BUF_ERROR and is refused.
  int result = inflate(&stream, Z_FINISH);
  bool complete = result == Z_STREAM_END && stream.total_out == output_size;
  inflateEnd(&stream);
  return complete;
}

}  // namespace

std::string AsciiToLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool ZipArchive::Open(const void* data, size_t size) {
  Close();
  if (data == nullptr) return false;
  data_ = static_cast<const unsigned char*>(data);
  size_ = size;
  size_t end_position = 0;
  uint32_t cd_offset = 0, cd_size = 0;
  uint16_t count = 0;
  if (!FindEndRecord(&end_position, &cd_offset, &cd_size, &count) ||
      !ReadCentralDirectory(cd_offset, cd_size, count)) {
    Close();
    return false;
  }
  return true;
}

void ZipArchive::Close() {
  data_ = nullptr;
  size_ = 0;
  entries_.clear();
  index_.clear();
}

// The end record sits in the last 22 + 65535 bytes. Searching backwards, a candidate counts only
// when its comment reaches exactly to the end of the data and its directory lies inside the data
// in front of it, so the signature bytes inside a comment are not mistaken for the record.
bool ZipArchive::FindEndRecord(size_t* position_out, uint32_t* cd_offset_out,
                               uint32_t* cd_size_out, uint16_t* count_out) const {
  if (size_ < kEndRecordSize) return false;
  size_t last = size_ - kEndRecordSize;
  size_t first = last > kMaxCommentSize ? last - kMaxCommentSize : 0;
  for (size_t pos = last + 1; pos-- > first;) {
    const unsigned char* p = data_ + pos;
    if (Read32(p) != kEndRecordSignature) continue;
    if (pos + kEndRecordSize + Read16(p + 20) != size_) continue;
    uint16_t disk = Read16(p + 4), cd_disk = Read16(p + 6);
    uint16_t disk_count = Read16(p + 8), count = Read16(p + 10);
    uint32_t cd_size = Read32(p + 12), cd_offset = Read32(p + 16);
    if (disk != 0 || cd_disk != 0 || disk_count != count) continue;  // multi-volume
    if (count == 0xFFFF || cd_size == kZip64Marker || cd_offset == kZip64Marker) return false;
    if (!InRange(cd_offset, cd_size, pos)) continue;
    *position_out = pos;
    *cd_offset_out = cd_offset;
    *cd_size_out = cd_size;
    *count_out = count;
    return true;
  }
  return false;
}

bool ZipArchive::ReadCentralDirectory(uint32_t cd_offset, uint32_t cd_size, uint16_t count) {
  const unsigned char* p = data_ + cd_offset;
  const unsigned char* end = p + cd_size;
  entries_.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    if (static_cast<size_t>(end - p) < kCentralHeaderSize) return false;
    if (Read32(p) != kCentralHeaderSignature) return false;
    size_t name_length = Read16(p + 28);
    size_t variable = name_length + Read16(p + 30) + Read16(p + 32);
    if (static_cast<size_t>(end - p) - kCentralHeaderSize < variable) return false;
    Entry entry;
    entry.flags = Read16(p + 8);
    entry.method = Read16(p + 10);
    entry.crc32 = Read32(p + 16);
    entry.compressed_size = Read32(p + 20);
    entry.uncompressed_size = Read32(p + 24);
    entry.local_header_offset = Read32(p + 42);
    entry.name.assign(reinterpret_cast<const char*>(p + kCentralHeaderSize), name_length);
    if (name_length < kMaxNameLength) {
      index_.emplace(AsciiToLower(entry.name), static_cast<int>(entries_.size()));
    }
    entries_.push_back(std::move(entry));
    p += kCentralHeaderSize + variable;
  }
  return true;
}

int ZipArchive::FindEntry(const std::string& name) const {
  if (name.size() >= kMaxNameLength) return -1;
  auto it = index_.find(AsciiToLower(name));
  return it == index_.end() ? -1 : it->second;
}

// Checks the local header against the central directory and finds where the data starts. With
// a data descriptor (flag 8) the local header carries no sizes, so only the names, the method and
// the encryption flag are compared.
bool ZipArchive::LocateData(const Entry& entry, size_t* data_offset_out) const {
  uint64_t offset = entry.local_header_offset;
  if (!InRange(offset, kLocalHeaderSize, size_)) return false;
  const unsigned char* p = data_ + offset;
  if (Read32(p) != kLocalHeaderSignature) return false;
  uint16_t flags = Read16(p + 6);
  if (Read16(p + 8) != entry.method || (flags & kFlagEncrypted) != 0) return false;
  if ((flags & kFlagDataDescriptor) == 0 &&
      (Read32(p + 14) != entry.crc32 || Read32(p + 18) != entry.compressed_size ||
       Read32(p + 22) != entry.uncompressed_size)) {
    return false;
  }
  size_t name_length = Read16(p + 26);
  uint64_t data_offset = offset + kLocalHeaderSize + name_length + Read16(p + 28);
  if (name_length != entry.name.size() || !InRange(offset + kLocalHeaderSize, name_length, size_) ||
      memcmp(p + kLocalHeaderSize, entry.name.data(), name_length) != 0) {
    return false;
  }
  if (!InRange(data_offset, entry.compressed_size, size_)) return false;
  *data_offset_out = static_cast<size_t>(data_offset);
  return true;
}

// Everything that can be known about an entry before inflating it: no encryption, no ZIP64
// markers, a size within our bound and a compressed size that deflate could actually expand
// to it (deflate never exceeds about 1032:1), and a local header that agrees.
bool ZipArchive::CheckEntry(const Entry& entry, size_t* data_offset_out) const {
  if ((entry.flags & (kFlagEncrypted | kFlagStrongEncryption)) != 0) return false;
  if (entry.compressed_size == kZip64Marker || entry.uncompressed_size == kZip64Marker ||
      entry.local_header_offset == kZip64Marker) {
    return false;
  }
  if (entry.uncompressed_size > kMaxEntrySize) return false;
  if (entry.method == kMethodStored) {
    if (entry.compressed_size != entry.uncompressed_size) return false;
  } else if (entry.method == kMethodDeflated) {
    if (uint64_t{entry.compressed_size} * kMaxDeflateRatio + 64 < entry.uncompressed_size) {
      return false;
    }
  } else {
    return false;
  }
  return LocateData(entry, data_offset_out);
}

bool ZipArchive::ReadEntryInto(int index, unsigned char* buffer, size_t buffer_size) const {
  if (data_ == nullptr || index < 0 || static_cast<size_t>(index) >= entries_.size()) return false;
  const Entry& entry = entries_[static_cast<size_t>(index)];
  size_t data_offset = 0;
  if (buffer_size != entry.uncompressed_size || !CheckEntry(entry, &data_offset)) return false;
  const unsigned char* input = data_ + data_offset;
  if (entry.method == kMethodStored) {
    if (buffer_size != 0) memcpy(buffer, input, buffer_size);
  } else if (!Inflate(input, entry.compressed_size, buffer, entry.uncompressed_size)) {
    return false;
  }
  uLong crc = crc32(0L, Z_NULL, 0);
  if (buffer_size != 0) crc = crc32(crc, buffer, static_cast<uInt>(buffer_size));
  return crc == entry.crc32;
}

bool ZipArchive::ReadEntry(int index, std::vector<unsigned char>* data_out) const {
  if (data_ == nullptr || index < 0 || static_cast<size_t>(index) >= entries_.size()) return false;
  const Entry& entry = entries_[static_cast<size_t>(index)];
  size_t data_offset = 0;
  if (!CheckEntry(entry, &data_offset)) return false;  // before allocating anything
  std::vector<unsigned char> data(entry.uncompressed_size);
  if (!ReadEntryInto(index, data.data(), data.size())) return false;
  data_out->swap(data);
  return true;
}

bool ZipArchive::ReadEntry(const std::string& name, std::vector<unsigned char>* data_out) const {
  return ReadEntry(FindEntry(name), data_out);
}

}  // namespace ui

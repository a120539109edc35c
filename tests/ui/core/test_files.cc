/*
 * Builds fixtures for the UI tests: paths below source and build roots named by environment
 * variables, fresh per-process temporary directories, whole-file reads and writes, and GIF and
 * stored ZIP files assembled byte by byte in memory. MakeGif writes uncompressed pixel data
 * through EncodeGifPixels and BitWriter. MakeStoredZip fills little-endian header fields through
 * Put16 and Put32 so decoders can take the result directly.
 */
#include "tests/ui/core/test_files.h"

#include <stdlib.h>

#include <algorithm>

#include <zlib.h>

#include "base/string_util.h"

namespace ui {
namespace test {
namespace {

// The path is "Z:" + root + "/" + relative, with every forward slash turned into a backslash. With
// the variable set to /src and relative "a/b.ini", the result is Z:\src\a\b.ini, and an unset
// variable gives Z:\a\b.ini.
std::wstring FromEnvironment(const char* variable, const std::wstring& relative) {
  const char* root = getenv(variable);
  std::wstring path = L"Z:" + nbase::Utf8ToWide(root != nullptr ? root : "") + L"/" + relative;
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

// dir must end with a backslash. The contents are removed depth first, and dir itself is left in
// place.
void DeleteTree(const std::wstring& dir) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((dir + L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = data.cFileName;
    // Skipping . and .. keeps the walk from recursing into the same directory or its parent.
    if (name == L"." || name == L"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      DeleteTree(dir + name + L"\\");
      RemoveDirectoryW((dir + name).c_str());
    } else {
      DeleteFileW((dir + name).c_str());
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

// The low byte is written first. The caller must already have sized the string past at + 1.
void Put16(std::string* bytes, size_t at, size_t value) {
  (*bytes)[at] = static_cast<char>(value & 0xFF);
  (*bytes)[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string* bytes, size_t at, size_t value) {
  // Writes the four bytes least significant first, so 0x04034b50 becomes 50 4b 03 04.
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// LZW codes packed low bit first, as GIF image data stores them.
class BitWriter {
 public:
  // Bits of code go out lowest first. A fresh zero byte is appended whenever used_ is a multiple
  // of eight, so each byte fills from bit 0 upward. Put(4, 3) on an empty writer gives 0x04, and a
  // following Put(1, 3) sets bit 3, making 0x0C.
  void Put(int code, int width) {
    for (int i = 0; i < width; ++i) {
      if (used_ % 8 == 0) bytes_.push_back('\0');
      if ((code >> i) & 1) bytes_.back() = static_cast<char>(bytes_.back() | (1 << (used_ % 8)));
      ++used_;
    }
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  size_t used_ = 0;
};

// Image data without compression: a clear code before every two pixels keeps the code table
// from growing past its first width, so every code is a plain palette index.
std::string EncodeGifPixels(const std::vector<unsigned char>& indices, int min_code_size) {
  // With min_code_size 2, the clear code is 4, the end code is 5 and codes are 3 bits wide.
  // Between clears only one table entry (6) is added, so the table never reaches 8, where the
  // width would grow.
  const int clear = 1 << min_code_size;
  const int width = min_code_size + 1;
  BitWriter bits;
  for (size_t i = 0; i < indices.size(); ++i) {
    if (i % 2 == 0) bits.Put(clear, width);
    bits.Put(indices[i], width);
  }
  bits.Put(clear + 1, width);  // end of information
  std::string out(1, static_cast<char>(min_code_size));
  const std::string& data = bits.bytes();
  // The data goes out in sub-blocks of at most 255 bytes, each preceded by its length byte.
  for (size_t at = 0; at < data.size(); at += 255) {
    std::string block = data.substr(at, 255);
    out += static_cast<char>(block.size()) + block;
  }
  // A zero-length sub-block ends the image data.
  return out + '\0';
}

std::string Little16(int value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

}  // namespace

std::string MakeGif(int width, int height, const std::vector<DWORD>& palette,
                    const std::vector<GifFrame>& frames) {
  // bits is the smallest count from 1 up with 2^bits no less than the palette size. Three colours
  // give 2, so four entries are written, and the missing one is 0.
  int bits = 1;
  while ((1u << bits) < palette.size()) ++bits;
  std::string out = "GIF89a" + Little16(width) + Little16(height);
  // 0xF0 sets the global colour table flag and the colour resolution. The low three bits hold bits
  // − 1, since the table size is 2^(field + 1).
  out += static_cast<char>(0xF0 | (bits - 1));  // global palette of 2^bits colours
  out += std::string(2, '\0');                   // background index, aspect ratio
  for (size_t i = 0; i < (1u << bits); ++i) {
    DWORD rgb = i < palette.size() ? palette[i] : 0;
    out += static_cast<char>((rgb >> 16) & 0xFF);
    out += static_cast<char>((rgb >> 8) & 0xFF);
    out += static_cast<char>(rgb & 0xFF);
  }
  // The NETSCAPE2.0 application extension is added only for more than one frame.
  if (frames.size() > 1) out += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\0\0\0", 19);
  for (const GifFrame& frame : frames) {
    // A graphic control block is written only when a delay or a transparent index is given. −1 in
    // both means the frame has none.
    if (frame.delay_cs >= 0 || frame.transparent_index >= 0) {
      out += "\x21\xF9\x04";
      // Bit 0 of the packed byte is the transparency flag.
      out += static_cast<char>(frame.transparent_index >= 0 ? 1 : 0);
      // A frame that asks only for transparency gets a stored delay of 0.
      out += Little16(std::max(frame.delay_cs, 0));
      out += static_cast<char>(std::max(frame.transparent_index, 0));
      out += '\0';
    }
    // The image descriptor places the frame at 0,0 over the whole canvas, with no local colour
    // table.
    out += '\x2C' + Little16(0) + Little16(0) + Little16(width) + Little16(height) + '\0';
    // The minimum code size is at least 2, even for a two-colour palette.
    out += EncodeGifPixels(frame.indices, std::max(bits, 2));
  }
  // 0x3B is the GIF trailer.
  return out + '\x3B';
}

// Each file is written without compression as a local header, its name and its data. A central
// directory entry for it is collected alongside, and both are followed by the
// end-of-central-directory record.
std::string MakeStoredZip(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string out, directory;
  for (const auto& file : files) {
    uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(file.second.data()),
                         static_cast<uInt>(file.second.size()));
    std::string local(30, '\0');
    Put32(&local, 0, 0x04034b50);
    // Version needed is 10. The compression method and flags stay zero, which means stored.
    Put16(&local, 4, 10);
    Put32(&local, 14, crc);
    Put32(&local, 18, file.second.size());
    Put32(&local, 22, file.second.size());
    Put16(&local, 26, file.first.size());
    std::string central(46, '\0');
    Put32(&central, 0, 0x02014b50);
    // Version made by is 20 and version needed is 10, matching the local header.
    Put16(&central, 4, 20);
    Put16(&central, 6, 10);
    Put32(&central, 16, crc);
    Put32(&central, 20, file.second.size());
    Put32(&central, 24, file.second.size());
    Put16(&central, 28, file.first.size());
    // out.size() before appending is where this file's local header starts.
    Put32(&central, 42, out.size());
    out += local + file.first + file.second;
    directory += central + file.first;
  }
  std::string end(22, '\0');
  Put32(&end, 0, 0x06054b50);
  // The entry count on this disk and the total are the same, since there is a single disk.
  Put16(&end, 8, files.size());
  Put16(&end, 10, files.size());
  Put32(&end, 12, directory.size());
  // After the loop, out.size() is where the central directory begins.
  Put32(&end, 16, out.size());
  return out + directory + end;
}

std::wstring SourcePath(const std::wstring& relative) {
  return FromEnvironment("KESTROVA_SOURCE_DIR", relative);
}

std::wstring BinaryPath(const std::wstring& relative) {
  return FromEnvironment("KESTROVA_BINARY_DIR", relative);
}

std::wstring MakeTempDir(const std::wstring& name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The process id in the name keeps concurrent runs apart, and any leftover contents from an
  // earlier run with the same id are deleted.
  std::wstring dir = std::wstring(temp) + L"kestrova_" + name + L"_" +
                     std::to_wstring(GetCurrentProcessId()) + L"\\";
  DeleteTree(dir);
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // For empty bytes WriteFile is skipped, so written stays 0 and the size check below still holds.
  BOOL ok = bytes.empty() ||
            WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

std::string ReadFileBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // A file that cannot be opened returns an empty string, the same result as an empty file.
  if (file == INVALID_HANDLE_VALUE) return std::string();
  // The buffer takes the size reported at open, and a short read shrinks it to what was read.
  std::string bytes(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  if (!bytes.empty()) ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  bytes.resize(read);
  return bytes;
}

}  // namespace test
}  // namespace ui

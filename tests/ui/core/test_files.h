#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace ui {
namespace test {

// A path inside the source or build tree (from KESTROVA_SOURCE_DIR / KESTROVA_BINARY_DIR), as
// a Windows path on Wine's Z: drive.
std::wstring SourcePath(const std::wstring& relative);
std::wstring BinaryPath(const std::wstring& relative);

// A fresh empty directory below the temporary directory, ending in '\'.
std::wstring MakeTempDir(const std::wstring& name);

bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
std::string ReadFileBytes(const std::wstring& path);

// A minimal ZIP archive of stored entries (name, content), in the given order.
std::string MakeStoredZip(const std::vector<std::pair<std::string, std::string>>& files);

// One frame of a GIF written by MakeGif: a palette index per pixel, row by row.
struct GifFrame {
  std::vector<unsigned char> indices;
  int delay_cs = -1;           // hundredths of a second; -1: none stored
  int transparent_index = -1;  // -1: every index is opaque
};

// A GIF89a file of the given frames over one global palette (0xRRGGBB colours). Frames with
// neither a delay nor a transparent index carry no graphic control extension at all.
std::string MakeGif(int width, int height, const std::vector<DWORD>& palette,
                    const std::vector<GifFrame>& frames);

}  // namespace test
}  // namespace ui

#include "ui/core/image_decoder.h"

#include <gdiplus.h>
#include <string.h>

#include <algorithm>
#include <vector>

namespace ui {
namespace {

// Whether any pixel lets the background through. The pixel format cannot tell: GDI+ decodes
// GIFs and palette images with a transparent index to formats without an alpha channel, yet
// their transparent pixels come out with alpha 0.
bool HasTranslucentPixel(const DWORD* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if ((pixels[i] >> 24) != 0xFF) return true;
  }
  return false;
}

// The frame as a DIB section, or null; translucent_out tells whether a pixel is not opaque.
HBITMAP CreateFrameBitmap(Gdiplus::Bitmap* bitmap, int width, int height, bool* translucent_out) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  HBITMAP frame = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (frame == nullptr) return nullptr;
  // Lock straight into the DIB's memory: GDI+ converts to premultiplied ARGB on the way.
  Gdiplus::BitmapData data = {};
  data.Width = static_cast<UINT>(width);
  data.Height = static_cast<UINT>(height);
  data.Stride = width * 4;
  data.PixelFormat = PixelFormat32bppPARGB;
  data.Scan0 = pixels;
  Gdiplus::Rect rect(0, 0, width, height);
  if (bitmap->LockBits(&rect, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                       PixelFormat32bppPARGB, &data) != Gdiplus::Ok) {
    DeleteObject(frame);
    return nullptr;
  }
  bitmap->UnlockBits(&data);
  *translucent_out = HasTranslucentPixel(static_cast<const DWORD*>(pixels),
                                         static_cast<size_t>(width) * height);
  return frame;
}

UINT TimeFrameCount(Gdiplus::Bitmap* bitmap) {
  UINT dimensions = bitmap->GetFrameDimensionsCount();
  if (dimensions == 0 || dimensions > 16) return 1;
  GUID ids[16];
  if (bitmap->GetFrameDimensionsList(ids, dimensions) != Gdiplus::Ok) return 1;
  for (UINT i = 0; i < dimensions; ++i) {
    if (ids[i] == Gdiplus::FrameDimensionTime) {
      UINT count = bitmap->GetFrameCount(&Gdiplus::FrameDimensionTime);
      return count > 0 ? count : 1;
    }
  }
  return 1;
}

// The frame-delay property holds one 32-bit value per frame in hundredths of a second. A file
// may store none, or fewer than it has frames (frames without a graphic control block).
std::vector<int> StoredFrameDelaysCs(Gdiplus::Bitmap* bitmap) {
  std::vector<int> delays;
  UINT size = bitmap->GetPropertyItemSize(PropertyTagFrameDelay);
  if (size < sizeof(Gdiplus::PropertyItem)) return delays;
  std::vector<unsigned char> buffer(size);
  auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
  if (bitmap->GetPropertyItem(PropertyTagFrameDelay, size, item) != Gdiplus::Ok) return delays;
  // Never past the buffer, whatever the item's length claims.
  UINT available = std::min<UINT>(item->length, size - sizeof(*item)) / 4;
  const unsigned char* values = static_cast<const unsigned char*>(item->value);
  for (UINT i = 0; i < available; ++i) {
    LONG value = 0;
    memcpy(&value, values + i * 4, 4);
    delays.push_back(static_cast<int>(value));
  }
  return delays;
}

std::unique_ptr<ImageInfo> Decode(Gdiplus::Bitmap* bitmap) {
  if (bitmap == nullptr || bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
  int width = static_cast<int>(bitmap->GetWidth());
  int height = static_cast<int>(bitmap->GetHeight());
  if (width <= 0 || height <= 0) return nullptr;
  auto image = std::make_unique<ImageInfo>();
  image->width = width;
  image->height = height;
  UINT frame_count = TimeFrameCount(bitmap);
  for (UINT i = 0; i < frame_count; ++i) {
    if (frame_count > 1) bitmap->SelectActiveFrame(&Gdiplus::FrameDimensionTime, i);
    bool translucent = false;
    HBITMAP frame = CreateFrameBitmap(bitmap, width, height, &translucent);
    if (frame == nullptr) return nullptr;
    image->frames.push_back(frame);
    image->has_alpha = image->has_alpha || translucent;
  }
  image->frame_delays_ms = FrameDelaysMs(StoredFrameDelaysCs(bitmap), frame_count);
  return image;
}

}  // namespace

// A frame without a stored delay would otherwise have no place in the animation: the player
// steps through one delay per frame.
std::vector<int> FrameDelaysMs(const std::vector<int>& stored_cs, size_t frame_count) {
  std::vector<int> delays(frame_count, ImageInfo::kDefaultFrameDelayMs);
  for (size_t i = 0; i < frame_count && i < stored_cs.size(); ++i) {
    delays[i] = stored_cs[i] * 10;
  }
  return delays;
}

std::unique_ptr<ImageInfo> DecodeImageFromStream(IStream* stream) {
  std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromStream(stream));
  return Decode(bitmap.get());
}

std::unique_ptr<ImageInfo> DecodeImageFromFile(const std::wstring& path) {
  std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromFile(path.c_str()));
  return Decode(bitmap.get());
}

}  // namespace ui

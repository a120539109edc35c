#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "ui/animation/frame_timer.h"
#include "ui/core/global_manager.h"

namespace ui {

// An image string parsed: key='value' items (file, res, destscale, dest, source, corner, fade,
// xtiled, ytiled, playcount) or a bare file name.
class ImageAttribute {
 public:
  ImageAttribute() = default;

  // Back to the defaults, then file = the whole string, then the string parsed over it.
  void Init(const std::wstring& image_string);
  // Parses the items of image_string over this attribute (a modifier such as
  // "destscale='false' dest='0,0,16,16'"). A `dest` is DPI-scaled unless an earlier
  // destscale='false' in the same string switched scaling off.
  void Modify(const std::wstring& image_string);
  void Reset() { *this = ImageAttribute(); }

  bool HasDest() const;    // all four dest values set (none is -1)
  bool HasSource() const;  // all four source values set

  std::wstring image_string;
  std::wstring file;
  RECT dest = {-1, -1, -1, -1};
  RECT source = {-1, -1, -1, -1};
  RECT corner = {0, 0, 0, 0};
  int fade = 255;
  bool xtiled = false;
  bool ytiled = false;
  int play_count = -1;
};

// One image reference of a control: its attribute, the shared decoded image once loaded, and
// the playback position of an animated image.
class Image {
 public:
  Image() = default;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Stops playback, releases the decoded image and parses image_string afresh.
  void SetImageString(const std::wstring& image_string);
  // Releases the decoded image (it loads again on next use).
  void ClearCache();

  ImageAttribute attribute;
  std::shared_ptr<ImageInfo> info;  // shared with the global cache
  size_t current_frame = 0;
  int completed_plays = 0;
  FrameTimer frame_timer;  // drives an animated image
  bool playing = false;
};

}  // namespace ui

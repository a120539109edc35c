#pragma once

#include <windows.h>
#include <objidl.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ui/core/global_manager.h"

namespace ui {

// Decodes an image file with GDI+ (which must be started) into an ImageInfo: every frame of the
// time dimension (animated GIF) as a premultiplied 32-bit DIB section and one delay per frame.
// Null when GDI+ cannot decode it.
std::unique_ptr<ImageInfo> DecodeImageFromStream(IStream* stream);
std::unique_ptr<ImageInfo> DecodeImageFromFile(const std::wstring& path);

// One delay in ms for each of frame_count frames, from the delays the file stores in
// hundredths of a second (possibly fewer than the frames, or none): frames without one get
// ImageInfo::kDefaultFrameDelayMs.
std::vector<int> FrameDelaysMs(const std::vector<int>& stored_cs, size_t frame_count);

}  // namespace ui

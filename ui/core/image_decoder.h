#pragma once

#include <windows.h>
#include <objidl.h>

#include <memory>
#include <string>

#include "ui/core/global_manager.h"

namespace ui {

// Decodes an image file with GDI+ (which must be started) into an ImageInfo: every frame of the
// time dimension (animated GIF) as a premultiplied 32-bit DIB section and the frame delays.
// Null when GDI+ cannot decode it.
std::unique_ptr<ImageInfo> DecodeImageFromStream(IStream* stream);
std::unique_ptr<ImageInfo> DecodeImageFromFile(const std::wstring& path);

}  // namespace ui

#pragma once

#include <string>

namespace probe {

// Times full repaints of the installer window for the repaint benchmark. Once the window is
// first fully shown, it repaints the whole window |frames| times, one after another: each frame
// from the invalidation to the return of the UpdateLayeredWindow that pushes it. Writes
// "frame_us=..." lines to |log_path| and the pixels of the frame (32-bit premultiplied BGRA, top
// row first, after a "width height" text line) to |pixels_path|, then ends the program.
bool StartRepaintTiming(const std::wstring& log_path, const std::wstring& pixels_path,
                        int frames);

}  // namespace probe

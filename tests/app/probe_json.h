#pragma once

#include <string>

namespace ui {
class Window;
}  // namespace ui

// What the installer probe needs besides the program: files and a little JSON.
namespace probe {

// The string value of |key| in a flat JSON object (escapes decoded, as UTF-16); empty if absent.
std::wstring JsonField(const std::string& json, const std::string& key);

// The window (rects, focus) and every named control below its root, as a JSON object.
std::string DescribeWindow(const ui::Window& window);

bool ReadWholeFile(const std::wstring& path, std::string* contents);
// Writes beside the target and renames, so a reader never sees half a reply.
bool WriteFileAtomically(const std::wstring& path, const std::string& contents);

}  // namespace probe

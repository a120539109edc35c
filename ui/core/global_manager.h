#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class Control;
class Window;
class IRenderFactory;
class ZipArchive;

// Makes a control for an element name the framework does not know, or returns null.
using CreateControlCallback = std::function<Control*(const std::wstring& element_name)>;

// One font of the global font list; its index is its order of definition in the style file.
struct FontInfo {
  HFONT font_handle = nullptr;
  std::wstring font_name;
  int font_size = 0;  // character height in pixels, after DPI scaling
  bool bold = false;
  bool underline = false;
  bool italic = false;
  TEXTMETRICW text_metric = {};  // zeroed; filled on first measurement
};

// The decoded frames of one image file, shared by the controls that show it. Frames are 32-bit
// top-down DIB sections with premultiplied alpha (ready for AlphaBlend).
class ImageInfo {
 public:
  ImageInfo() = default;
  ImageInfo(const ImageInfo&) = delete;
  ImageInfo& operator=(const ImageInfo&) = delete;
  ~ImageInfo();  // deletes the frame bitmaps

  // The delay of a frame whose file stores none.
  static constexpr int kDefaultFrameDelayMs = 100;

  int width = 0;
  int height = 0;
  bool has_alpha = false;              // some pixel of some frame is not fully opaque
  std::vector<HBITMAP> frames;         // owned
  std::vector<int> frame_delays_ms;    // one per frame (stored delay * 10, or the default)
  std::wstring path;                   // the cache key it was loaded under

  bool IsAnimated() const { return frames.size() > 1; }
};

// What every window of the process shares: resource root, skin archive, style tables (fonts,
// colours, classes), image cache, render factory. Used from the UI thread only.
class GlobalManager {
 public:
  // Creates the render factory, sets the resource root to resource_path + theme, sets up DPI,
  // reads "global.xml" and the language strings, starts GDI+ and the common controls.
  static void Startup(const std::wstring& resource_path, const CreateControlCallback& callback,
                      const std::wstring& theme, const std::wstring& language);
  // Orderly clean-up: closes the archive, deletes the render factory and every font, clears
  // the style tables and shuts down GDI+.
  static void Shutdown();

  // Resource root (resource path + theme), always ending in a path separator.
  static void SetResourcePath(const std::wstring& path);
  static std::wstring GetResourcePath();

  // Render factory slot; the factory is owned here (a unique_ptr converts to this).
  static void SetRenderFactory(std::shared_ptr<IRenderFactory> factory);
  static IRenderFactory* GetRenderFactory();

  static const CreateControlCallback& GetCreateControlCallback();

  // Every window with a native handle, in binding order.
  static void AddWindow(Window* window);
  static void RemoveWindow(Window* window);
  static const std::vector<Window*>& GetWindowList();

  // Face name every window's default font takes (empty: the stock GUI font's face).
  static void SetDefaultFontName(const std::wstring& face_name);
  static std::wstring GetDefaultFontName();

  // Fonts. AddFont returns the new font or null (then nothing is added).
  static HFONT AddFont(const std::wstring& face_name, int size, bool bold, bool underline,
                       bool italic);
  static FontInfo* GetFont(size_t index);  // null when out of range
  static HFONT GetFontHandle(size_t index);
  static size_t GetFontCount();
  static void RemoveAllFonts();

  // Global classes: name -> attribute string.
  static void AddClass(const std::wstring& name, const std::wstring& attribute_string);
  static std::wstring GetClassAttributes(const std::wstring& name);
  static void RemoveAllClasses();

  // Named colours (ARGB). GetTextColor returns 0 for an unknown name.
  static void AddTextColor(const std::wstring& name, DWORD argb);
  static void AddTextColor(const std::wstring& name, const std::wstring& value);  // "#AARRGGBB"
  static DWORD GetTextColor(const std::wstring& name);
  static bool HasTextColor(const std::wstring& name);
  static void RemoveAllTextColors();

  // Defaults from the style file's root element (colour names).
  static std::wstring GetDefaultDisabledTextColor();
  static void SetDefaultDisabledTextColor(const std::wstring& color);
  static std::wstring GetDefaultTextColor();
  static void SetDefaultTextColor(const std::wstring& color);

  // Skin archive: the ZIP bytes stay owned by the caller (normally the program's resource) and
  // must outlive the archive. Opening replaces any open archive; false for bytes that are not
  // a readable archive (nothing is open then).
  static bool OpenArchive(const void* data, size_t size);
  static void CloseArchive();
  static bool IsUseArchive();
  // The whole uncompressed entry in a movable memory block (the caller frees it with
  // GlobalFree), or null when there is no archive, no such entry or it cannot be read in full.
  static HGLOBAL ReadArchiveEntry(const std::wstring& path);
  static bool ReadArchiveEntry(const std::wstring& path, std::vector<unsigned char>* data_out);

  // Builds the layout file at path and returns its first control, or null. Each file is parsed
  // once per process: later calls build from the parsed markup without reading the file.
  static Control* CreateBoxWithCache(const std::wstring& path, const CreateControlCallback& callback);

  // Shared decoded image: from the archive when open, else (or when it lacks the entry) from
  // the disk. Null when it cannot be decoded.
  static std::shared_ptr<ImageInfo> GetImage(const std::wstring& path);

  // Path forms: for the archive ('/' separators, "." and ".." segments resolved) and for the
  // disk ('\' separators, doubled separators collapsed).
  static std::wstring CanonicalizeArchivePath(const std::wstring& path);
  static std::wstring NormalizeDiskPath(const std::wstring& path);
};

}  // namespace ui

/*
 * Holds the process-wide UI state behind GlobalManager's static methods: resource root, render
 * factory, control callback, font, class and colour tables, the skin archive, a cache of parsed
 * layout builders and a weak image cache. Startup fills this state in a fixed order and Shutdown
 * empties it again. Paths are normalised two ways, '/' form for archive lookups and '\' form for
 * the disk, and GetImage and LoadLanguage try the archive first and the disk second. The window
 * list and default font face live in separate leaked statics, so Shutdown does not touch them.
 */
#include "ui/core/global_manager.h"

#include <commctrl.h>
#include <gdiplus.h>
#include <objidl.h>
#include <shlwapi.h>
#include <stdlib.h>

#include <algorithm>

#include "base/string_util.h"
#include "ui/core/dpi_manager.h"
#include "ui/core/image_decoder.h"
#include "ui/core/lang_manager.h"
#include "ui/core/os_version.h"
#include "ui/core/window_builder.h"
#include "ui/core/zip_archive.h"
#include "ui/render/render_factory.h"

namespace ui {
namespace {

// The leading backslash joins it to the language folder name, e.g. "C:\app\res\" + "en" + this
// gives "C:\app\res\en\gdstrings.ini".
constexpr wchar_t kLanguageFile[] = L"\\gdstrings.ini";

struct GlobalState {
  std::wstring resource_path;
  CreateControlCallback create_control_callback;
  std::shared_ptr<IRenderFactory> render_factory;
  std::vector<FontInfo> fonts;
  std::map<std::wstring, std::wstring> classes;
  std::map<std::wstring, DWORD> text_colors;
  std::wstring default_disabled_text_color;
  std::wstring default_text_color;
  ZipArchive archive;
  // Values are weak, so the cache never keeps an image alive; GetImage's deleter erases the entry
  // when the last holder lets go.
  std::map<std::wstring, std::weak_ptr<ImageInfo>> images;
  ULONG_PTR gdiplus_token = 0;
  // Builders that parsed a layout file, by path.
  std::map<std::wstring, std::unique_ptr<WindowBuilder>> builders;
};

// Never destroyed: images released by controls during process exit still find their cache.
GlobalState& State() {
  static GlobalState* state = new GlobalState();
  return *state;
}

// The search restarts at pos rather than after the replacement, so runs collapse fully: three
// backslashes become two, then one.
void ReplaceAll(std::wstring* text, const std::wstring& from, const std::wstring& to) {
  for (size_t pos = text->find(from); pos != std::wstring::npos; pos = text->find(from, pos)) {
    text->replace(pos, from.size(), to);
  }
}

void StartGdiplus() {
  // A non-zero token means GDI+ is already running, so calling Startup again does not start it
  // twice; Shutdown sets the token back to 0.
  if (State().gdiplus_token != 0) return;
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&State().gdiplus_token, &input, nullptr);
}

// Reads the language file where the layout keeps it: resource path + language, beside the
// theme folders. The archive is the first source, the disk the fallback.
void LoadLanguage(const std::wstring& resource_path, const std::wstring& language) {
  // Uses the bare resource path without the theme, so one language folder serves every theme.
  std::wstring path = resource_path;
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
  path += language + kLanguageFile;
  std::vector<unsigned char> data;
  if (GlobalManager::ReadArchiveEntry(path, &data)) {
    LangManager::GetInstance()->LoadFromMemory(data.data(), data.size());
  } else {
    LangManager::GetInstance()->LoadFromFile(path);
  }
}

}  // namespace

ImageInfo::~ImageInfo() {
  for (HBITMAP frame : frames) DeleteObject(frame);
}

void GlobalManager::Startup(const std::wstring& resource_path,
                            const CreateControlCallback& callback, const std::wstring& theme,
                            const std::wstring& language) {
  SetRenderFactory(std::make_shared<RenderFactory_GdiPlus>());
  // The theme is appended before SetResourcePath adds the separator: "res\" + "dark" becomes
  // "res\dark\".
  SetResourcePath(resource_path + theme);
  State().create_control_callback = callback;
  DpiManager::GetInstance()->InitDpiAwareness();
  // DPI awareness is set first, so any AddFont call made while global.xml is built scales with the
  // final DPI. This builder is temporary and is not stored in the layout cache.
  WindowBuilder style_builder;
  style_builder.Create(L"global.xml", callback);
  LoadLanguage(resource_path, language);
  StartGdiplus();
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
}

void GlobalManager::Shutdown() {
  // The callback is dropped after the factory; images already handed out stay in the weak cache
  // until their holders release them.
  CloseArchive();
  State().render_factory.reset();
  // The callback may use objects of the program that do not outlive the shutdown.
  State().create_control_callback = nullptr;
  RemoveAllFonts();
  RemoveAllClasses();
  RemoveAllTextColors();
  State().builders.clear();
  State().default_disabled_text_color.clear();
  State().default_text_color.clear();
  if (State().gdiplus_token != 0) {
    Gdiplus::GdiplusShutdown(State().gdiplus_token);
    State().gdiplus_token = 0;
  }
}

void GlobalManager::SetResourcePath(const std::wstring& path) {
  State().resource_path = path;
  // An empty path stays empty, so relative lookups resolve against the current directory, not the
  // drive root.
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') {
    State().resource_path += L'\\';
  }
}

std::wstring GlobalManager::GetResourcePath() { return State().resource_path; }

// The window list and default face live outside GlobalState: windows outlive a Shutdown in
// tests, and a window that removes itself late must find the list still there.
namespace {
std::vector<Window*>& WindowList() {
  static auto* windows = new std::vector<Window*>();
  return *windows;
}
std::wstring& DefaultFontName() {
  static auto* name = new std::wstring();
  return *name;
}
}  // namespace

void GlobalManager::AddWindow(Window* window) {
  std::vector<Window*>& windows = WindowList();
  // Adding the same window twice leaves one entry; RemoveWindow erases every copy and does nothing
  // for an unknown window.
  if (std::find(windows.begin(), windows.end(), window) == windows.end()) windows.push_back(window);
}

void GlobalManager::RemoveWindow(Window* window) {
  std::vector<Window*>& windows = WindowList();
  windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

const std::vector<Window*>& GlobalManager::GetWindowList() { return WindowList(); }

void GlobalManager::SetDefaultFontName(const std::wstring& face_name) {
  DefaultFontName() = face_name;
}

std::wstring GlobalManager::GetDefaultFontName() { return DefaultFontName(); }

void GlobalManager::SetRenderFactory(std::shared_ptr<IRenderFactory> factory) {
  State().render_factory = std::move(factory);
}

IRenderFactory* GlobalManager::GetRenderFactory() { return State().render_factory.get(); }

const CreateControlCallback& GlobalManager::GetCreateControlCallback() {
  return State().create_control_callback;
}

// Fonts start from the stock GUI font. The face "system" stands for the system's Chinese UI
// face; sizes are character heights, scaled once here.
HFONT GlobalManager::AddFont(const std::wstring& face_name, int size, bool bold, bool underline,
                             bool italic) {
  LOGFONTW log_font = {};
  // Starting from the stock GUI font copies its width, weight and quality fields, so only the
  // fields set below differ from it.
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(log_font), &log_font);
  std::wstring face = face_name;
  if (face == L"system") face = IsWindowsVistaOrLater() ? L"微软雅黑" : L"新宋体";
  // Copies at most LF_FACESIZE - 1 characters; a longer face is cut and the last slot forced to
  // NUL.
  wcsncpy(log_font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  log_font.lfFaceName[LF_FACESIZE - 1] = 0;
  log_font.lfCharSet = DEFAULT_CHARSET;
  int height = DpiManager::GetInstance()->ScaleInt(size);
  // A negative lfHeight asks GDI to match the character height rather than the cell height;
  // font_size keeps the positive scaled value.
  log_font.lfHeight = -height;
  if (bold) log_font.lfWeight += FW_BOLD;
  log_font.lfUnderline = underline ? TRUE : FALSE;
  log_font.lfItalic = italic ? TRUE : FALSE;
  HFONT font = CreateFontIndirectW(&log_font);
  if (font == nullptr) return nullptr;
  FontInfo info;
  info.font_handle = font;
  info.font_name = face;
  info.font_size = height;
  info.bold = bold;
  info.underline = underline;
  info.italic = italic;
  // The font's index is its position here, so indices stay stable until RemoveAllFonts.
  State().fonts.push_back(info);
  return font;
}

FontInfo* GlobalManager::GetFont(size_t index) {
  std::vector<FontInfo>& fonts = State().fonts;
  // The returned pointer points into the vector and is invalidated by the next AddFont or
  // RemoveAllFonts.
  return index < fonts.size() ? &fonts[index] : nullptr;
}

HFONT GlobalManager::GetFontHandle(size_t index) {
  FontInfo* font = GetFont(index);
  return font != nullptr ? font->font_handle : nullptr;
}

size_t GlobalManager::GetFontCount() { return State().fonts.size(); }

void GlobalManager::RemoveAllFonts() {
  for (FontInfo& font : State().fonts) DeleteObject(font.font_handle);
  State().fonts.clear();
}

void GlobalManager::AddClass(const std::wstring& name, const std::wstring& attribute_string) {
  if (name.empty()) return;
  // A repeated name overwrites the earlier attributes; an empty name is ignored.
  State().classes[name] = attribute_string;
}

std::wstring GlobalManager::GetClassAttributes(const std::wstring& name) {
  auto it = State().classes.find(name);
  return it != State().classes.end() ? it->second : std::wstring();
}

void GlobalManager::RemoveAllClasses() { State().classes.clear(); }

void GlobalManager::AddTextColor(const std::wstring& name, DWORD argb) {
  if (name.empty()) return;
  State().text_colors[name] = argb;
}

// "#AARRGGBB": the first character is skipped and the rest read as hexadecimal. An empty value
// defines nothing.
void GlobalManager::AddTextColor(const std::wstring& name, const std::wstring& value) {
  if (value.empty()) return;
  // "#FF000000" reads as 0xFF000000. A lone "#" gives wcstoul an empty string and stores 0.
  AddTextColor(name, static_cast<DWORD>(wcstoul(value.c_str() + 1, nullptr, 16)));
}

DWORD GlobalManager::GetTextColor(const std::wstring& name) {
  auto it = State().text_colors.find(name);
  // 0 is also a valid colour (transparent black), so callers use HasTextColor to tell an unknown
  // name from it.
  return it != State().text_colors.end() ? it->second : 0;
}

bool GlobalManager::HasTextColor(const std::wstring& name) {
  return State().text_colors.count(name) != 0;
}

void GlobalManager::RemoveAllTextColors() { State().text_colors.clear(); }

std::wstring GlobalManager::GetDefaultDisabledTextColor() {
  return State().default_disabled_text_color;
}

void GlobalManager::SetDefaultDisabledTextColor(const std::wstring& color) {
  State().default_disabled_text_color = color;
}

std::wstring GlobalManager::GetDefaultTextColor() { return State().default_text_color; }

void GlobalManager::SetDefaultTextColor(const std::wstring& color) {
  State().default_text_color = color;
}

bool GlobalManager::OpenArchive(const void* data, size_t size) {
  return State().archive.Open(data, size);
}

void GlobalManager::CloseArchive() { State().archive.Close(); }

bool GlobalManager::IsUseArchive() { return State().archive.IsOpen(); }

// '\' becomes '/', doubled separators collapse, "." segments vanish and ".." removes itself
// with the segment before it (never climbing above the start). A trailing separator stays, so
// "a/b.txt/" names a folder and never the file "a/b.txt".
std::wstring GlobalManager::CanonicalizeArchivePath(const std::wstring& path) {
  std::vector<std::wstring> segments;
  size_t start = 0;
  // Using <= runs the loop once more after the last separator, so a trailing segment is handled.
  // For example, "skin\./a//..\b.png" keeps skin, pushes and then pops a, and gives "skin/b.png".
  // An empty path yields an empty result.
  while (start <= path.size()) {
    size_t end = path.find_first_of(L"\\/", start);
    if (end == std::wstring::npos) end = path.size();
    std::wstring segment = path.substr(start, end - start);
    if (segment == L"..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != L".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::wstring result;
  for (const std::wstring& segment : segments) {
    if (!result.empty()) result += L'/';
    result += segment;
  }
  bool trailing = !path.empty() && (path.back() == L'/' || path.back() == L'\\');
  if (trailing && !result.empty()) result += L'/';
  return result;
}

namespace {

// Only files are read: an empty name or one that ends in a separator (a folder) is refused.
bool IsReadableEntryName(const std::string& name) {
  // Names of kMaxNameLength or more are refused before the archive is searched.
  return !name.empty() && name.back() != '/' && name.size() < ZipArchive::kMaxNameLength;
}

}  // namespace

std::wstring GlobalManager::NormalizeDiskPath(const std::wstring& path) {
  std::wstring result = path;
  std::replace(result.begin(), result.end(), L'/', L'\\');
  // ReplaceAll collapses runs, so "a//b" becomes "a\\" + "b" and then "a\b".
  ReplaceAll(&result, L"\\\\", L"\\");
  return result;
}

bool GlobalManager::ReadArchiveEntry(const std::wstring& path,
                                     std::vector<unsigned char>* data_out) {
  const ZipArchive& archive = State().archive;
  if (!archive.IsOpen()) return false;
  // The archive stores UTF-8 names, so the canonical wide path is converted before lookup.
  std::string name = nbase::WideToUtf8(CanonicalizeArchivePath(path));
  if (!IsReadableEntryName(name)) return false;
  return archive.ReadEntry(name, data_out);
}

Control* GlobalManager::CreateBoxWithCache(const std::wstring& path,
                                           const CreateControlCallback& callback) {
  auto cached = State().builders.find(path);
  // A hit rebuilds from the stored parse and never rereads the file. The key is the path exactly
  // as given, so "a/b.xml" and "a\b.xml" are cached separately.
  if (cached != State().builders.end()) return cached->second->Rebuild(callback);
  auto builder = std::make_unique<WindowBuilder>();
  Control* control = builder->Create(path, callback);
  // Only successful builds are kept, so a failing path is parsed again on every call.
  if (control != nullptr) State().builders[path] = std::move(builder);
  return control;
}

HGLOBAL GlobalManager::ReadArchiveEntry(const std::wstring& path) {
  const ZipArchive& archive = State().archive;
  if (!archive.IsOpen()) return nullptr;
  std::string name = nbase::WideToUtf8(CanonicalizeArchivePath(path));
  if (!IsReadableEntryName(name)) return nullptr;
  int index = archive.FindEntry(name);
  if (index < 0) return nullptr;
  size_t size = archive.entries()[static_cast<size_t>(index)].uncompressed_size;
  // The declared size is checked before allocating, so an entry claiming a huge size is refused
  // without touching memory.
  if (size > ZipArchive::kMaxEntrySize) return nullptr;
  // At least one byte is allocated, because a zero-byte movable block cannot be locked; an empty
  // entry still yields a valid block.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::max<size_t>(size, 1));
  if (block == nullptr) return nullptr;
  void* memory = GlobalLock(block);
  bool ok = memory != nullptr &&
            archive.ReadEntryInto(index, static_cast<unsigned char*>(memory), size);
  // The block is unlocked on both paths before it is freed or returned, so the caller gets an
  // unlocked handle.
  if (memory != nullptr) GlobalUnlock(block);
  if (!ok) {
    GlobalFree(block);
    return nullptr;
  }
  return block;
}

// Images are shared: the cache holds them weakly and the last holder's release removes the
// entry. The key is the path in the form of the source it comes from (archive or disk).
std::shared_ptr<ImageInfo> GlobalManager::GetImage(const std::wstring& path) {
  std::wstring disk_path = NormalizeDiskPath(path);
  // With an archive open, the key is the archive form even when the entry is missing and the image
  // comes from disk.
  std::wstring key = IsUseArchive() ? CanonicalizeArchivePath(path) : disk_path;
  auto& images = State().images;
  auto cached = images.find(key);
  if (cached != images.end()) {
    // An expired entry falls through and is overwritten below by the newly decoded image.
    if (std::shared_ptr<ImageInfo> image = cached->second.lock()) return image;
  }
  std::unique_ptr<ImageInfo> decoded;
  if (HGLOBAL block = ReadArchiveEntry(path)) {
    IStream* stream = nullptr;
    if (SUCCEEDED(CreateStreamOnHGlobal(block, TRUE, &stream))) {  // the stream frees block
      decoded = DecodeImageFromStream(stream);
      stream->Release();
    } else {
      // When no stream is created, nothing owns the block, so it is freed here.
      GlobalFree(block);
    }
  } else {
    decoded = DecodeImageFromFile(disk_path);
  }
  if (!decoded) return nullptr;
  decoded->path = key;
  std::shared_ptr<ImageInfo> image(decoded.release(), [](ImageInfo* released) {
    auto& images = State().images;
    auto it = images.find(released->path);
    // The expired check keeps a newer image stored under the same key: after a reload, images[key]
    // may already hold a live pointer.
    if (it != images.end() && it->second.expired()) images.erase(it);
    delete released;
  });
  // Stores a weak reference to the new image in the cache.
  images[key] = image;
  return image;
}

}  // namespace ui

#include "ui/core/window_builder.h"

#include <shlwapi.h>
#include <stdlib.h>

#include <vector>

namespace ui {
namespace {

constexpr int kDefaultFontSize = 12;

// Reads by index rather than through the name look-up, which cuts values to a fixed length: a
// class can carry several long image strings.
std::wstring AttributeOf(MarkupNode* node, const wchar_t* name) {
  int count = node->GetAttributeCount();
  for (int i = 0; i < count; ++i) {
    if (wcscmp(node->GetAttributeName(i), name) == 0) return node->GetAttributeValue(i);
  }
  return std::wstring();
}

}  // namespace

WindowBuilder::WindowBuilder() : markup_(true) {}

Control* WindowBuilder::Create(const std::wstring& source, const CreateControlCallback& callback,
                               Window* window, Box* parent) {
  if (!Load(source)) return nullptr;
  create_control_callback_ = callback;
  return Build(window, parent);
}

// A relative path is looked for in the skin archive first (below the resource root) and on the
// disk when the archive lacks it. A byte order mark is skipped on both routes.
bool WindowBuilder::Load(const std::wstring& source) {
  if (!source.empty() && source[0] == L'<') return markup_.Load(source.c_str());
  if (GlobalManager::IsUseArchive() && PathIsRelativeW(source.c_str())) {
    std::vector<unsigned char> data;
    if (GlobalManager::ReadArchiveEntry(GlobalManager::GetResourcePath() + source, &data)) {
      return markup_.LoadFromUtf8(reinterpret_cast<const char*>(data.data()), data.size());
    }
  }
  return markup_.LoadFromFile(source);
}

Control* WindowBuilder::Build(Window* /*window*/, Box* /*parent*/) {
  MarkupNode root = markup_.GetRoot();
  if (!root.IsValid()) return nullptr;
  if (wcscmp(root.GetName(), L"Global") == 0) ReadGlobalStyle(root);
  return nullptr;
}

// The root's default colours, then its style children in document order. Later classes and
// colours of the same name replace earlier ones; fonts are appended, so a font's index is its
// position among the Font elements.
void WindowBuilder::ReadGlobalStyle(MarkupNode root) {
  std::wstring value;
  if (root.GetAttributeValue(L"disabledfontcolor", &value)) {
    GlobalManager::SetDefaultDisabledTextColor(value);
  }
  if (root.GetAttributeValue(L"defaultfontcolor", &value)) {
    GlobalManager::SetDefaultTextColor(value);
  }
  for (MarkupNode node = root.GetChild(); node.IsValid(); node = node.GetSibling()) {
    const wchar_t* name = node.GetName();
    if (wcscmp(name, L"Font") == 0) {
      ReadFont(node);
    } else if (wcscmp(name, L"Class") == 0) {
      GlobalManager::AddClass(AttributeOf(&node, L"name"), AttributeOf(&node, L"value"));
    } else if (wcscmp(name, L"TextColor") == 0) {
      GlobalManager::AddTextColor(AttributeOf(&node, L"name"), AttributeOf(&node, L"value"));
    }
  }
}

void WindowBuilder::ReadFont(MarkupNode node) {
  std::wstring face;
  int size = kDefaultFontSize;
  bool bold = false, underline = false, italic = false;
  int count = node.GetAttributeCount();
  for (int i = 0; i < count; ++i) {
    const wchar_t* name = node.GetAttributeName(i);
    const wchar_t* value = node.GetAttributeValue(i);
    if (wcscmp(name, L"name") == 0) {
      face = value;
    } else if (wcscmp(name, L"size") == 0) {
      size = static_cast<int>(wcstol(value, nullptr, 10));
    } else if (wcscmp(name, L"bold") == 0) {
      bold = wcscmp(value, L"true") == 0;
    } else if (wcscmp(name, L"underline") == 0) {
      underline = wcscmp(value, L"true") == 0;
    } else if (wcscmp(name, L"italic") == 0) {
      italic = wcscmp(value, L"true") == 0;
    }
  }
  if (!face.empty()) GlobalManager::AddFont(face, size, bold, underline, italic);
}

}  // namespace ui

#include "ui/core/window_builder.h"

#include <shlwapi.h>
#include <stdlib.h>

#include <memory>
#include <vector>

#include "ui/box/box.h"
#include "ui/box/child_box.h"
#include "ui/box/container_boxes.h"
#include "ui/box/list_box.h"
#include "ui/box/scroll_bar.h"
#include "ui/control/button.h"
#include "ui/control/check_box.h"
#include "ui/control/control.h"
#include "ui/control/label.h"
#include "ui/control/option.h"
#include "ui/control/progress.h"
#include "ui/control/rich_edit.h"
#include "ui/control/slider.h"
#include "ui/core/attribute_string.h"
#include "ui/core/event.h"
#include "ui/core/window.h"

namespace ui {
namespace {

constexpr int kDefaultFontSize = 12;

// Every element a skin can name, and the control it makes (each container with the layout it
// needs).
struct ElementEntry {
  const wchar_t* name;
  Control* (*create)();
};
const ElementEntry kElements[] = {
    {L"Control", []() -> Control* { return new Control; }},
    {L"Box", []() -> Control* { return new Box; }},
    {L"HBox", []() -> Control* { return new HBox; }},
    {L"VBox", []() -> Control* { return new VBox; }},
    {L"TileBox", []() -> Control* { return new TileBox; }},
    {L"TabBox", []() -> Control* { return new TabBox; }},
    {L"ChildBox", []() -> Control* { return new ChildBox; }},
    {L"ShadowBox", []() -> Control* { return new ShadowBox; }},
    {L"ScrollableBox", []() -> Control* { return new ScrollableBox; }},
    {L"HScrollableBox", []() -> Control* { return new ScrollableBox(new HLayout); }},
    {L"VScrollableBox", []() -> Control* { return new ScrollableBox(new VLayout); }},
    {L"TileScrollableBox", []() -> Control* { return new ScrollableBox(new TileLayout); }},
    {L"Label", []() -> Control* { return new Label; }},
    {L"Button", []() -> Control* { return new Button; }},
    {L"CheckBox", []() -> Control* { return new CheckBox; }},
    {L"Option", []() -> Control* { return new Option; }},
    {L"LabelBox", []() -> Control* { return new LabelBox; }},
    {L"ButtonBox", []() -> Control* { return new ButtonBox; }},
    {L"CheckBoxBox", []() -> Control* { return new CheckBoxBox; }},
    {L"OptionBox", []() -> Control* { return new OptionBox; }},
    {L"Progress", []() -> Control* { return new Progress; }},
    {L"Slider", []() -> Control* { return new Slider; }},
    {L"RichEdit", []() -> Control* { return new RichEdit; }},
    {L"ScrollBar", []() -> Control* { return new ScrollBar; }},
    {L"Combo", []() -> Control* { return new Combo; }},
    {L"ListBox", []() -> Control* { return new ListBox; }},
    {L"HListBox", []() -> Control* { return new ListBox(new HLayout); }},
    {L"VListBox", []() -> Control* { return new ListBox(new VLayout); }},
    {L"TileListBox", []() -> Control* { return new ListBox(new TileLayout); }},
    {L"VirtualListBox", []() -> Control* { return new VirtualListBox; }},
    {L"TreeView", []() -> Control* { return new TreeView; }},
    {L"TreeNode", []() -> Control* { return new TreeNode; }},
    {L"ListContainerElement", []() -> Control* { return new ListContainerElement; }},
};

// The attributes of a "Window" root that the window applies itself; others are ignored.
const wchar_t* const kWindowAttributes[] = {
    L"size",     L"heightpercent",  L"sizebox",     L"caption",      L"textid",
    L"roundcorner", L"mininfo",     L"maxinfo",     L"shadowattached", L"shadowimage",
    L"shadowcorner", L"alphafixcorner", L"custom_shadow",
};

bool IsStyleElement(const wchar_t* name) {
  return wcscmp(name, L"Image") == 0 || wcscmp(name, L"Font") == 0 ||
         wcscmp(name, L"Class") == 0 || wcscmp(name, L"TextColor") == 0;
}

bool IsWindowAttribute(const wchar_t* name) {
  for (const wchar_t* known : kWindowAttributes) {
    if (wcscmp(known, name) == 0) return true;
  }
  return false;
}

// Reads by index rather than through the name look-up, which cuts values to a fixed length: a
// class can carry several long image strings.
std::wstring AttributeOf(MarkupNode* node, const wchar_t* name) {
  int count = node->GetAttributeCount();
  for (int i = 0; i < count; ++i) {
    if (wcscmp(node->GetAttributeName(i), name) == 0) return node->GetAttributeValue(i);
  }
  return std::wstring();
}

void ApplyAttributes(MarkupNode* node, Control* control) {
  int count = node->GetAttributeCount();
  for (int i = 0; i < count; ++i) {
    control->SetAttribute(node->GetAttributeName(i), node->GetAttributeValue(i));
  }
}

std::vector<std::wstring> SplitBySpace(const std::wstring& text) {
  std::vector<std::wstring> words;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find(L' ', begin);
    if (end == std::wstring::npos) end = text.size();
    if (end > begin) words.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return words;
}

Control* FindByName(Control* scope, const std::wstring& name) {
  return scope->FindControl(
      [&name](Control* control, void*) { return control->GetName() == name ? control : nullptr; },
      nullptr, kFindAll);
}

// A receiver written "./name" (or ".\name") is looked for below the control that carries the
// event; any other name in the whole tree the control belongs to.
Control* FindReceiver(Control* owner, const std::wstring& receiver) {
  if (receiver.size() > 2 && receiver[0] == L'.' &&
      (receiver[1] == L'/' || receiver[1] == L'\\')) {
    return FindByName(owner, receiver.substr(2));
  }
  Control* root = owner;
  while (root->GetParent() != nullptr) root = root->GetParent();
  return FindByName(root, receiver);
}

// The files being built, innermost last, as comparable keys (empty for text sources). The
// builder runs on the UI thread only.
std::vector<std::wstring>& FilesBeingBuilt() {
  static std::vector<std::wstring> files;
  return files;
}

std::wstring FileKey(const std::wstring& source) {
  if (source.empty() || source[0] == L'<') return std::wstring();
  std::wstring path = source;
  if (PathIsRelativeW(source.c_str())) path = GlobalManager::GetResourcePath() + source;
  std::wstring key = GlobalManager::CanonicalizeArchivePath(path);
  if (!key.empty()) CharLowerBuffW(&key[0], static_cast<DWORD>(key.size()));
  return key;
}

}  // namespace

WindowBuilder::FileScope::FileScope(const std::wstring& source) {
  if (!CanBuild(source)) return;
  FilesBeingBuilt().push_back(FileKey(source));
  entered_ = true;
}

WindowBuilder::FileScope::~FileScope() {
  if (entered_) FilesBeingBuilt().pop_back();
}

bool WindowBuilder::CanBuild(const std::wstring& source) {
  const std::vector<std::wstring>& files = FilesBeingBuilt();
  if (files.size() >= static_cast<size_t>(kMaxNestedFiles)) return false;
  std::wstring key = FileKey(source);
  if (key.empty()) return true;
  for (const std::wstring& file : files) {
    if (file == key) return false;
  }
  return true;
}

WindowBuilder::WindowBuilder() : markup_(true) {}

Control* WindowBuilder::Create(const std::wstring& source, const CreateControlCallback& callback,
                               Window* window, Box* parent) {
  FileScope scope(source);
  if (!scope.entered()) return nullptr;
  loaded_ = Load(source);
  if (!loaded_) return nullptr;
  source_ = source;
  create_control_callback_ = callback;
  return Build(window, parent);
}

Control* WindowBuilder::Rebuild(const CreateControlCallback& callback, Window* window,
                                Box* parent) {
  if (!loaded_) return nullptr;
  FileScope scope(source_);
  if (!scope.entered()) return nullptr;
  create_control_callback_ = callback;
  return Build(window, parent);
}

// A relative path is looked for in the skin archive first (below the resource root) and on the
// disk when the archive lacks it. A byte order mark is skipped on both routes, so a file saved
// by an editor that writes one loads the same from either.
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

Control* WindowBuilder::Build(Window* window, Box* parent) {
  window_attributes_.clear();
  MarkupNode root = markup_.GetRoot();
  if (!root.IsValid()) return nullptr;
  if (wcscmp(root.GetName(), L"Window") == 0) ReadWindowRoot(root, window);
  if (wcscmp(root.GetName(), L"Global") == 0) ReadGlobalStyle(root);

  MarkupNode content = root.GetChild();
  while (content.IsValid() && IsStyleElement(content.GetName())) content = content.GetSibling();
  if (!content.IsValid()) return nullptr;  // a style file
  if (parent == nullptr) return BuildChildren(root, window, nullptr);
  // A file built into a container may restyle it through its first content element.
  ApplyAttributes(&content, parent);
  BuildChildren(content, window, parent);
  return parent;
}

// The window's attributes are kept for the window to apply; its classes go straight into the
// window's class map, so that the controls built next can use them.
void WindowBuilder::ReadWindowRoot(MarkupNode root, Window* window) {
  if (window == nullptr) return;
  if (window->GetHWND() != nullptr && ::IsWindow(window->GetHWND())) {
    int count = root.GetAttributeCount();
    for (int i = 0; i < count; ++i) {
      const wchar_t* name = root.GetAttributeName(i);
      if (IsWindowAttribute(name)) window_attributes_.emplace_back(name, root.GetAttributeValue(i));
    }
  }
  for (MarkupNode node = root.GetChild(); node.IsValid(); node = node.GetSibling()) {
    if (wcscmp(node.GetName(), L"Class") != 0) continue;
    std::wstring name = AttributeOf(&node, L"name");
    if (!name.empty()) window->AddClass(name, AttributeOf(&node, L"value"));
  }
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

// Builds node's child elements in document order into parent (null at the top of a file
// built on its own) and returns the first control made. A control made under a parent that
// is no container cannot be kept: it is destroyed and the rest of the level is dropped.
Control* WindowBuilder::BuildChildren(MarkupNode node, Window* window, Control* parent) {
  Control* first = nullptr;
  for (MarkupNode child = node.GetChild(); child.IsValid(); child = child.GetSibling()) {
    const wchar_t* name = child.GetName();
    if (IsStyleElement(name)) continue;
    if (wcscmp(name, L"Include") == 0) {
      BuildInclude(child, window, parent);
      continue;
    }
    if (wcscmp(name, L"Event") == 0 || wcscmp(name, L"BubbledEvent") == 0) {
      if (parent != nullptr) AttachEvents(child, parent, wcscmp(name, L"BubbledEvent") == 0);
      continue;
    }
    Control* control = BuildElement(child, window);
    if (control == nullptr) continue;
    if (parent == nullptr) {
      if (first == nullptr) {
        first = control;
      } else {
        delete control;  // only the first top-level control is handed out; nobody owns the rest
      }
      continue;
    }
    Box* container = dynamic_cast<Box*>(parent);
    if (container == nullptr) {
      delete control;
      return nullptr;
    }
    if (!container->Add(control)) {
      delete control;
      continue;
    }
    if (first == nullptr) first = control;
  }
  return first;
}

// Makes the element's control, hands it the window before any attribute (class look-ups need
// the window's class map), applies the attributes in document order and builds its children.
Control* WindowBuilder::BuildElement(MarkupNode node, Window* window) {
  Control* control = CreateControl(node.GetName());
  if (control == nullptr) return nullptr;
  control->SetWindow(window, nullptr, false);
  ApplyAttributes(&node, control);
  if (node.HasChildren()) BuildChildren(node, window, control);
  return control;
}

// Each repetition builds the file anew into the parent, with this builder's callback. A file
// that is being built already (one that includes itself) is skipped by Create.
void WindowBuilder::BuildInclude(MarkupNode node, Window* window, Control* parent) {
  if (node.GetAttributeCount() == 0) return;
  std::wstring source = AttributeOf(&node, L"source");
  if (source.empty()) return;
  std::wstring count_text = AttributeOf(&node, L"count");
  int count = count_text.empty() ? 1 : static_cast<int>(wcstol(count_text.c_str(), nullptr, 10));
  // Only a container can take what the file holds.
  Box* container = dynamic_cast<Box*>(parent);
  if (container == nullptr) return;
  for (int i = 0; i < count; ++i) {
    WindowBuilder included;
    included.Create(source, create_control_callback_, window, container);
  }
}

// The table first, then the program's global callback, then the callback of this build.
Control* WindowBuilder::CreateControl(const std::wstring& name) {
  for (const ElementEntry& entry : kElements) {
    if (name == entry.name) return entry.create();
  }
  if (const CreateControlCallback& global = GlobalManager::GetCreateControlCallback()) {
    if (Control* control = global(name)) return control;
  }
  if (create_control_callback_) return create_control_callback_(name);
  return nullptr;
}

// One handler per event name and receiver. It holds the parent weakly: once the parent is
// gone it does nothing. It always lets the event go on to later handlers.
void WindowBuilder::AttachEvents(MarkupNode node, Control* parent, bool bubbled) {
  Box* container = dynamic_cast<Box*>(parent);
  if (bubbled && container == nullptr) return;
  std::vector<std::wstring> receivers = SplitBySpace(AttributeOf(&node, L"receiver"));
  std::wstring attributes = AttributeOf(&node, L"applyattribute");
  for (const std::wstring& type_name : SplitBySpace(AttributeOf(&node, L"type"))) {
    EventType type = ParseEventName(type_name);
    for (const std::wstring& receiver : receivers) {
      EventHandler handler = parent->BindWeak([parent, receiver, attributes](EventArgs*) {
        if (Control* target = FindReceiver(parent, receiver)) {
          target->ApplyAttributeList(attributes);
        }
        return true;
      });
      if (bubbled) {
        container->AttachXmlBubbledEvent(type, handler);
      } else {
        parent->AttachXmlEvent(type, handler);
      }
    }
  }
}

}  // namespace ui

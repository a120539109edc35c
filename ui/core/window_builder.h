#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ui/core/global_manager.h"
#include "ui/core/markup.h"

namespace ui {

class Box;
class Control;
class Window;

// One attribute of a layout file's "Window" root that the window itself applies (size,
// caption, sizebox, roundcorner, mininfo, maxinfo, shadow settings...), as written.
using WindowAttribute = std::pair<std::wstring, std::wstring>;

// Turns one skin file into what it describes. A style file (root element "Global") fills the
// global fonts, colours and classes and creates no control; a layout file (root "Window")
// defines the window's own classes and creates the controls below its root.
class WindowBuilder {
 public:
  WindowBuilder();
  WindowBuilder(const WindowBuilder&) = delete;
  WindowBuilder& operator=(const WindowBuilder&) = delete;

  // source is markup text (starting with '<') or a path, relative paths lying below the
  // resource root (in the skin archive when it is open, else on disk). Returns the first
  // control created, or null (always for a style file, and when the source does not load).
  // With a parent, the first content element restyles the parent, its children are added to
  // it and the parent is returned. A file that is already being built further up (a file that
  // includes itself) yields null.
  Control* Create(const std::wstring& source, const CreateControlCallback& callback = {},
                  Window* window = nullptr, Box* parent = nullptr);
  // Builds again from the markup the last successful Create parsed, without reading the file.
  Control* Rebuild(const CreateControlCallback& callback, Window* window = nullptr,
                   Box* parent = nullptr);

  // The window-level attributes of a "Window" root that the window base applies itself, in
  // document order, from the last build that had a window with a native handle. Attributes the
  // window does not know are not kept.
  const std::vector<WindowAttribute>& GetWindowAttributes() const { return window_attributes_; }

  Markup* GetMarkup() { return &markup_; }

  // Marks a file as being built for its lifetime, so that building it again inside (a file
  // including itself, directly or through others, or a ChildBox naming its own file) is
  // refused; nesting is also bounded. Text sources are counted for the bound only.
  class FileScope {
   public:
    explicit FileScope(const std::wstring& source);
    ~FileScope();
    FileScope(const FileScope&) = delete;
    FileScope& operator=(const FileScope&) = delete;
    // False when the file is already being built or the nesting is too deep: do not build.
    bool entered() const { return entered_; }

   private:
    bool entered_ = false;
  };
  static constexpr int kMaxNestedFiles = 32;
  // Whether source may be built now: it is not being built and nesting leaves room.
  static bool CanBuild(const std::wstring& source);

 private:
  bool Load(const std::wstring& source);
  Control* Build(Window* window, Box* parent);
  void ReadWindowRoot(MarkupNode root, Window* window);
  void ReadGlobalStyle(MarkupNode root);
  void ReadFont(MarkupNode node);
  Control* BuildChildren(MarkupNode node, Window* window, Control* parent);
  Control* BuildElement(MarkupNode node, Window* window);
  void BuildInclude(MarkupNode node, Window* window, Control* parent);
  Control* CreateControl(const std::wstring& name);
  static void AttachEvents(MarkupNode node, Control* parent, bool bubbled);

  Markup markup_;
  std::wstring source_;  // the path (or text) the markup came from
  bool loaded_ = false;
  CreateControlCallback create_control_callback_;
  std::vector<WindowAttribute> window_attributes_;
};

}  // namespace ui

#pragma once

#include <string>

#include "ui/core/global_manager.h"
#include "ui/core/markup.h"

namespace ui {

class Box;
class Window;

// Turns one skin file into what it describes. A style file (root element "Global") fills the
// global fonts, colours and classes and creates no control.
class WindowBuilder {
 public:
  WindowBuilder();
  WindowBuilder(const WindowBuilder&) = delete;
  WindowBuilder& operator=(const WindowBuilder&) = delete;

  // source is markup text (starting with '<') or a path, relative paths lying below the
  // resource root (in the skin archive when it is open, else on disk). Returns the first
  // control created, or null (always for a style file, and when the source does not load).
  Control* Create(const std::wstring& source, const CreateControlCallback& callback = {},
                  Window* window = nullptr, Box* parent = nullptr);

  Markup* GetMarkup() { return &markup_; }

 private:
  bool Load(const std::wstring& source);
  Control* Build(Window* window, Box* parent);
  void ReadGlobalStyle(MarkupNode root);
  void ReadFont(MarkupNode node);

  Markup markup_;
  CreateControlCallback create_control_callback_;
};

}  // namespace ui

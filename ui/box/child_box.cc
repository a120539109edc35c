#include "ui/box/child_box.h"

#include "ui/core/global_manager.h"
#include "ui/core/window_builder.h"

namespace ui {

void ChildBox::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"xmlfile") {
    SetChildLayoutXml(value);
  } else {
    Box::SetAttribute(name, value);
  }
}

// Init runs again each time the box is handed to a window; the content is built only once. A
// file whose ChildBox names the file itself (directly or through others) is not built again
// inside itself: that would never end.
void ChildBox::DoInit() {
  if (content_built_ || window_ == nullptr || xml_file_.empty()) return;
  if (!WindowBuilder::CanBuild(xml_file_)) return;
  Control* content = GlobalManager::CreateBoxWithCache(xml_file_, CreateControlCallback());
  if (content == nullptr) return;
  content_built_ = true;
  // Adding hands the window to the content, which initialises its own ChildBoxes: they must
  // see this file as being built.
  WindowBuilder::FileScope scope(xml_file_);
  Add(content);
}

}  // namespace ui

#pragma once

#include <string>

#include "ui/box/box.h"

namespace ui {

// A box whose content comes from another layout file: once it is in a window, the file named
// by its "xmlfile" attribute is built (parsed once per process) and becomes its child.
class ChildBox : public Box {
 public:
  ChildBox() = default;

  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void DoInit() override;

  const std::wstring& GetChildLayoutXml() const { return xml_file_; }
  void SetChildLayoutXml(const std::wstring& path) { xml_file_ = path; }

 private:
  std::wstring xml_file_;
  bool content_built_ = false;
};

}  // namespace ui

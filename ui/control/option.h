#pragma once

#include <windows.h>

#include <string>

#include "ui/control/check_box.h"

namespace ui {

// A radio button: selecting it unselects the other options of its group. The window keeps the
// groups, so options of one group may sit anywhere in its tree.
template <typename T>
class OptionTemplate : public CheckBoxTemplate<T> {
 public:
  OptionTemplate() = default;
  ~OptionTemplate() override;

  virtual std::wstring GetGroup() const { return group_; }
  virtual void SetGroup(const std::wstring& name);

  void SetWindow(Window* window, Box* parent, bool init = true) override;
  using CheckBoxTemplate<T>::SetWindow;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  // Acts even when the value does not change, so a click on the selected option still tells
  // its handlers.
  void Selected(bool selected, bool trigger_event) override;
  void Activate() override;

 protected:
  std::wstring group_;
};

using Option = OptionTemplate<Control>;
using OptionBox = OptionTemplate<Box>;

extern template class OptionTemplate<Control>;
extern template class OptionTemplate<Box>;

}  // namespace ui

#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "ui/control/button.h"

namespace ui {

// A button with a selected state that a click toggles. While selected it paints with its own
// set of state colours, background and foreground images and text colour.
template <typename T>
class CheckBoxTemplate : public ButtonTemplate<T> {
 public:
  CheckBoxTemplate() = default;

  // Stores the value; a change raises select or unselect through the window when trigger is set.
  virtual void Selected(bool selected, bool trigger_event);

  bool IsSelected() const { return selected_; }
  void Activate() override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  Image* GetEstimateImage() override;
  bool HasHotState() override;

  std::wstring GetSelectedStateImage(ControlStateType state) const;
  void SetSelectedStateImage(ControlStateType state, const std::wstring& image_string);
  std::wstring GetSelectedForeStateImage(ControlStateType state) const;
  void SetSelectedForeStateImage(ControlStateType state, const std::wstring& image_string);
  std::wstring GetSelectedTextColor() const { return selected_text_color_; }
  void SetSelectedTextColor(const std::wstring& color);
  std::wstring GetSelectedStateColor(ControlStateType state) const;
  void SetSelectedStateColor(ControlStateType state, const std::wstring& color);

 protected:
  void PaintStatusColor(IRenderContext* context) override;
  void PaintStatusImage(IRenderContext* context) override;
  void PaintText(IRenderContext* context) override;

  bool selected_ = false;
  std::wstring selected_text_color_;
  std::map<ControlStateType, std::wstring> selected_colors_;
};

using CheckBox = CheckBoxTemplate<Control>;
using CheckBoxBox = CheckBoxTemplate<Box>;

extern template class CheckBoxTemplate<Control>;
extern template class CheckBoxTemplate<Box>;

}  // namespace ui

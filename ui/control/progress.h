#pragma once

#include <windows.h>

#include <string>

#include "ui/control/image.h"
#include "ui/control/label.h"

namespace ui {

// A bar filled from min to the value: left to right, or bottom to top when vertical. The
// filled part takes a colour, an image, or both.
class Progress : public LabelTemplate<Control> {
 public:
  Progress();

  // The filled part, relative to the control's top-left, after repairing the range.
  virtual RECT GetProgressPos();

  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void ClearImageCache() override;

  bool IsHorizontal() const { return horizontal_; }
  void SetHorizontal(bool horizontal);
  int GetMinValue() const { return min_; }
  void SetMinValue(int min);
  int GetMaxValue() const { return max_; }
  void SetMaxValue(int max);
  double GetValue() const { return value_; }
  void SetValue(double value);
  bool IsStretchForeImage() const { return stretch_fore_; }
  void SetStretchForeImage(bool stretch);
  std::wstring GetProgressImage() const { return progress_image_.attribute.image_string; }
  void SetProgressImage(const std::wstring& image_string);
  std::wstring GetProgressColor() const { return progress_color_; }
  void SetProgressColor(const std::wstring& color);

 protected:
  void PaintStatusImage(IRenderContext* context) override;

  bool horizontal_ = true;
  int max_ = 100;
  int min_ = 0;
  double value_ = 0;
  bool stretch_fore_ = true;
  Image progress_image_;
  std::wstring progress_color_;
  std::wstring progress_image_modify_;
};

}  // namespace ui

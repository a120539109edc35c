#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "ui/box/box.h"
#include "ui/control/control.h"

namespace ui {

// Text drawing flags of a label's style word (the platform's DT_* values).
constexpr UINT kTextLeft = DT_LEFT;
constexpr UINT kTextCenter = DT_CENTER;
constexpr UINT kTextRight = DT_RIGHT;
constexpr UINT kTextVCenter = DT_VCENTER;
constexpr UINT kTextBottom = DT_BOTTOM;
constexpr UINT kTextSingleLine = DT_SINGLELINE;
constexpr UINT kTextNoClip = DT_NOCLIP;
constexpr UINT kTextEndEllipsis = DT_END_ELLIPSIS;
// End ellipsis, no clip, single line; left and top.
constexpr UINT kLabelDefaultTextStyle = kTextEndEllipsis | kTextNoClip | kTextSingleLine;

// A control that shows one text: a literal text or a language id, a font of the global list,
// per-state colours (with the hot fade) and inner padding. T is Control for a leaf or Box for a
// container that carries a text of its own.
template <typename T>
class LabelTemplate : public T {
 public:
  LabelTemplate();

  // The text, or the language string of the text id when no literal text is set.
  virtual std::wstring GetText() const;
  virtual std::string GetUTF8Text() const;
  virtual void SetText(const std::wstring& text);
  virtual void SetUTF8Text(const std::string& text);
  virtual void SetTextId(const std::wstring& id);
  virtual void SetUTF8TextId(const std::string& id);

  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  SIZE EstimateSize(SIZE available) override;
  SIZE EstimateText(SIZE available) override;
  void PaintText(IRenderContext* context) override;

  std::wstring GetTextId() const { return text_id_; }
  int GetFont() const { return font_; }
  void SetFont(int index);
  UINT GetTextStyle() const { return text_style_; }
  void SetTextStyle(UINT style);
  bool IsSingleLine() const { return single_line_; }
  void SetSingleLine(bool single_line);
  bool IsLineLimit() const { return line_limit_; }
  void SetLineLimit(bool line_limit);
  RECT GetTextPadding() const { return text_padding_; }
  void SetTextPadding(RECT padding, bool need_dpi_scale = true);
  std::wstring GetStateTextColor(ControlStateType state) const;
  // Setting the hot colour switches the hot fade on.
  void SetStateTextColor(ControlStateType state, const std::wstring& color);

 protected:
  // Relayout when the size follows the text, else repaint.
  void TextChanged();
  // The colour the text takes in the current state, after the fallbacks to hot and normal.
  std::wstring GetPaintStateTextColor() const;
  // Draws text into the padded rect in color_name, honouring the single-line and line-limit
  // flags.
  void DrawLabelText(IRenderContext* context, const std::wstring& color_name, BYTE alpha);

  int font_ = 1;
  UINT text_style_ = kLabelDefaultTextStyle;
  bool single_line_ = true;
  bool line_limit_ = false;
  RECT text_padding_ = {0, 0, 0, 0};
  std::wstring text_;
  std::wstring text_id_;
  std::map<ControlStateType, std::wstring> text_colors_;
  bool wrapped_ = false;  // the last estimate wrapped the text at the room it was given
};

using Label = LabelTemplate<Control>;
using LabelBox = LabelTemplate<Box>;

extern template class LabelTemplate<Control>;
extern template class LabelTemplate<Box>;

}  // namespace ui

#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "base/callback.h"

#include "ui/box/scrollable_box.h"
#include "ui/control/image.h"

namespace ui {

class TextHost;

// The framework's text box: a scrollable box hosting the system's windowless rich-text engine.
// Attributes, before ScrollableBox's: vscrollbar, hscrollbar, autovscroll, autohscroll,
// multiline, readonly, password, number, align, normaltextcolor, disabledtextcolor, caretcolor,
// promptmode, promptcolor, prompttext, prompttextid, focusedimage, font, text, textid, wanttab,
// wantreturnmsg, returnmsgwantctrl, rich. Without the engine the box stays empty and ignores
// text operations.
class RichEdit : public ScrollableBox {
 public:
  // Edit style bits, the system edit control's values.
  static constexpr DWORD kStyleMultiLine = 0x4;
  static constexpr DWORD kStylePassword = 0x20;
  static constexpr DWORD kStyleAutoVScroll = 0x40;
  static constexpr DWORD kStyleAutoHScroll = 0x80;
  static constexpr DWORD kStyleReadOnly = 0x800;
  static constexpr DWORD kStyleNumber = 0x2000;
  static constexpr DWORD kStyleHAlignMask = 0x3;
  static constexpr DWORD kStyleHScroll = 0x100000;
  static constexpr DWORD kStyleVScroll = 0x200000;

  // The caret the engine asked for, in window client coordinates.
  struct CaretState {
    POINT position = {0, 0};
    SIZE size = {1, 0};
    bool shown = false;
  };

  RichEdit();
  ~RichEdit() override;

  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void SetWindow(Window* window, Box* parent, bool init = true) override;
  void SetPos(RECT rect) override;
  void SetEnabled(bool enabled) override;

  // Whether the engine was created; false leaves the box empty.
  bool HasEngine() const;
  DWORD GetStyle() const { return style_; }

  std::wstring GetText() const;
  void SetText(const std::wstring& text);
  // Replaces the selection (or inserts at the caret).
  void ReplaceSel(const std::wstring& text);
  // Selection in characters; -1 as end means the end of the text.
  void SetSel(long start, long end);
  void GetSel(long* start, long* end) const;
  // The engine moved, showed, hid or made its caret.
  void OnCaretChanged();
  // The height the text needs at that width (padding included); 0 without an engine.
  int GetNaturalHeight(int width) const;
  void Copy();
  void Paste();

  bool IsMultiLine() const { return (style_ & kStyleMultiLine) != 0; }
  void SetMultiLine(bool multi_line);
  bool IsReadOnly() const { return read_only_; }
  void SetReadOnly(bool read_only);
  bool IsPassword() const { return password_; }
  void SetPassword(bool password);
  bool IsNumberOnly() const { return number_; }
  void SetNumberOnly(bool number);
  bool IsRich() const { return rich_; }
  void SetRich(bool rich);
  bool IsWantTab() const { return want_tab_; }
  void SetWantTab(bool want_tab) { want_tab_ = want_tab; }
  bool IsWantReturnMsg() const { return want_return_msg_; }
  void SetWantReturnMsg(bool want) { want_return_msg_ = want; }
  bool IsReturnMsgWantCtrl() const { return return_msg_want_ctrl_; }
  void SetReturnMsgWantCtrl(bool want) { return_msg_want_ctrl_ = want; }
  bool IsPromptMode() const { return prompt_mode_; }
  std::wstring GetPromptText() const;
  VerAlignType GetTextVerAlign() const { return text_ver_align_; }
  int GetFont() const { return font_; }
  void SetFont(int index);
  std::wstring GetTextColor() const { return text_color_; }
  void SetTextColor(const std::wstring& color);

 protected:
  void HandleMessage(EventArgs& args) override;
  void PaintStatusImage(IRenderContext* context) override;
  void PaintText(IRenderContext* context) override;

 private:
  friend class TextHost;

  // Sends one message to the engine; 0 without it.
  LRESULT Send(UINT msg, WPARAM wparam = 0, LPARAM lparam = 0) const;
  void SetStyleBit(DWORD bit, bool on);
  // Hands the style bits to the engine as its property bits.
  void StyleChanged();
  void PaintCaret(IRenderContext* context);
  RECT CaretRect() const;
  void StartCaretBlink();
  void InvalidateCaret();
  void ApplyCharFormat();
  // Return and Tab handling; true when the key was consumed here.
  bool HandleReturn(bool key_down);
  bool HandleTab(bool key_down);
  void PasteDigits();
  void OnEngineTextChanged();
  // The rect the engine lays its text out in: the padded rect less the scroll bars.
  RECT GetTextRect() const;

  std::unique_ptr<TextHost> host_;
  DWORD style_ = kStyleAutoHScroll | kStyleAutoVScroll;
  bool want_tab_ = false;
  bool want_return_msg_ = false;
  bool return_msg_want_ctrl_ = false;
  bool read_only_ = false;
  bool password_ = false;
  bool number_ = false;
  bool rich_ = true;
  bool prompt_mode_ = false;
  VerAlignType text_ver_align_ = kVerAlignTop;
  int font_ = -1;
  std::wstring text_color_;
  std::wstring disabled_text_color_;
  std::wstring caret_color_;
  bool caret_on_ = true;  // the blink phase
  std::unique_ptr<nbase::WeakCallbackFlag> caret_blink_;
  std::wstring prompt_color_;
  std::wstring prompt_text_;
  std::wstring prompt_text_id_;
  Image focused_image_;
};

}  // namespace ui

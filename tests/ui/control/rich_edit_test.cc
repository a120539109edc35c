// The text box over the system's windowless rich-text engine, driven off-screen: attributes,
// typing through the box's key events, the clipboard and painting.

#include "ui/control/rich_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/control/test_window.h"
#include "tests/ui/control/text_control_test_support.h"

namespace {

using ui::EventArgs;
using ui::EventType;
using ui::RichEdit;

// Drives one RichEdit attached to a TestWindow with no native window: key events go straight into
// the box's HandleMessageTemplate, and the real system clipboard carries the paste and copy
// checks.
class RichEditTest : public ui_test::TextControlTest {
 protected:
  // The base set-up runs first so the font table exists. The assertion ends a test early when the
  // box got no text engine to drive.
  void SetUp() override {
    TextControlTest::SetUp();
    edit_.SetWindow(&window_, nullptr);
    edit_.SetPos(RECT{0, 0, 300, 80});
    ASSERT_TRUE(edit_.HasEngine());
  }
  // Keyboard state belongs to the thread, so Ctrl and Shift are released here too. Otherwise a
  // test that fails between setting and clearing them would leave them held for the next test.
  void TearDown() override {
    SetModifiers(false, false);
    TextControlTest::TearDown();
  }

  // The thread's keyboard state is what the box reads for Ctrl and Shift.
  static void SetModifiers(bool ctrl, bool shift) {
    // The array is filled from the current state first, so only Ctrl and Shift change; 0x80 is the
    // high bit that marks a key as down.
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    ::SetKeyboardState(keys);
  }
  // Fills in only type, sender and key, and hands the arguments to the box's own dispatch, so the
  // window's routing plays no part.
  void Key(EventType type, wchar_t key) {
    EventArgs args;
    args.type = type;
    args.sender = &edit_;
    args.key = key;
    edit_.HandleMessageTemplate(args);
  }
  // A key press as the window delivers it: key down, its character, key up.
  void Press(WORD virtual_key, wchar_t character) {
    Key(ui::kEventKeyDown, virtual_key);
    if (character) Key(ui::kEventChar, character);
    Key(ui::kEventKeyUp, virtual_key);
  }
  void Type(const std::wstring& text) {
    // Only the low byte of VkKeyScanW, the virtual-key code, is kept. An upper-case letter is
    // therefore sent without Shift held, while the char event still carries the real character.
    for (wchar_t c : text) Press(static_cast<WORD>(::VkKeyScanW(c) & 0xFF), c);
  }
  // EmptyClipboard makes this process the owner before SetClipboardData. The byte count includes
  // the terminating null, so L"abc" needs 4 * 2 = 8 bytes. Once handed over, the block belongs to
  // the system and is not freed here.
  static void PutOnClipboard(const std::wstring& text) {
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(::GlobalLock(memory), text.c_str(), bytes);
    ::GlobalUnlock(memory);
    ::SetClipboardData(CF_UNICODETEXT, memory);
    ::CloseClipboard();
  }
  // Returns an empty string when the clipboard cannot be opened or holds no Unicode text; the text
  // is copied before the block is unlocked.
  static std::wstring ClipboardText() {
    std::wstring text;
    if (!::OpenClipboard(nullptr)) return text;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
      text = static_cast<const wchar_t*>(::GlobalLock(data));
      ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    return text;
  }

  // Declared before edit_ so that it is destroyed after the box that SetWindow pointed at it,
  // since members are destroyed in reverse order.
  ui_test::TestWindow window_;
  RichEdit edit_;
};

// Each case builds a fresh, unattached RichEdit and applies its attributes in order. It then
// requires every expected_set bit on, every expected_clear bit off, and IsNumberOnly to match.
TEST_F(RichEditTest, AttributesSetAndClearStyleBits) {
  struct Case {
    std::vector<std::pair<const wchar_t*, const wchar_t*>> attributes;
    DWORD expected_set;
    DWORD expected_clear;
    bool number;
  };
  // Matching is exact, so "TRUE" leaves multiline off. Any other value keeps the prior bit, so
  // autohscroll stays on with "maybe". After hscrollbar false clears kStyleNumber, IsNumberOnly is
  // still true.
  const Case cases[] = {
      {{{L"multiline", L"true"}}, RichEdit::kStyleMultiLine, 0, false},
      {{{L"multiline", L"true"}, {L"multiline", L"false"}}, 0, RichEdit::kStyleMultiLine, false},
      // Neither "true" nor "false": the style stays as it was.
      {{{L"multiline", L"true"}, {L"multiline", L"yes"}}, RichEdit::kStyleMultiLine, 0, false},
      {{{L"multiline", L"TRUE"}}, 0, RichEdit::kStyleMultiLine, false},
      {{{L"readonly", L"true"}}, RichEdit::kStyleReadOnly, 0, false},
      {{{L"password", L"true"}}, RichEdit::kStylePassword, 0, false},
      {{{L"autohscroll", L"false"}}, 0, RichEdit::kStyleAutoHScroll, false},
      {{{L"autohscroll", L"maybe"}}, RichEdit::kStyleAutoHScroll, 0, false},
      // The horizontal bar shares its extra bit with digit-only mode, which it does not switch on.
      {{{L"hscrollbar", L"true"}}, RichEdit::kStyleHScroll | RichEdit::kStyleNumber, 0, false},
      {{{L"hscrollbar", L"true"}, {L"hscrollbar", L"false"}}, 0,
       RichEdit::kStyleHScroll | RichEdit::kStyleNumber, false},
      {{{L"vscrollbar", L"true"}, {L"hscrollbar", L"true"}, {L"hscrollbar", L"false"}},
       RichEdit::kStyleVScroll | RichEdit::kStyleNumber, RichEdit::kStyleHScroll, false},
      {{{L"number", L"true"}}, RichEdit::kStyleNumber, 0, true},
      {{{L"number", L"true"}, {L"hscrollbar", L"false"}}, 0, RichEdit::kStyleNumber, true},
      {{{L"align", L"hcenter vcenter"}}, 1, 2, false},
      {{{L"align", L"right"}}, 2, 1, false},
  };
  for (const Case& c : cases) {
    RichEdit edit;
    std::wstring trace;
    for (const auto& [name, value] : c.attributes) {
      edit.SetAttribute(name, value);
      trace += std::wstring(name) + L"=" + value + L" ";
    }
    // Each wide character is narrowed one by one, which is exact for these ASCII attribute
    // strings.
    SCOPED_TRACE(testing::Message() << std::string(trace.begin(), trace.end()));
    EXPECT_EQ(edit.GetStyle() & c.expected_set, c.expected_set);
    EXPECT_EQ(edit.GetStyle() & c.expected_clear, 0u);
    EXPECT_EQ(edit.IsNumberOnly(), c.number);
  }
}

TEST_F(RichEditTest, FlagAttributes) {
  edit_.SetAttribute(L"wantreturnmsg", L"true");
  edit_.SetAttribute(L"returnmsgwantctrl", L"true");
  edit_.SetAttribute(L"wanttab", L"true");
  edit_.SetAttribute(L"promptmode", L"true");
  edit_.SetAttribute(L"promptmode", L"false");  // there is no way back
  edit_.SetAttribute(L"prompttext", L"请输入");
  edit_.SetAttribute(L"align", L"bottom");
  EXPECT_TRUE(edit_.IsWantReturnMsg());
  EXPECT_TRUE(edit_.IsReturnMsgWantCtrl());
  EXPECT_TRUE(edit_.IsWantTab());
  EXPECT_TRUE(edit_.IsPromptMode());
  EXPECT_EQ(edit_.GetPromptText(), L"请输入");
  // The align value "bottom" is read back through GetTextVerAlign.
  EXPECT_EQ(edit_.GetTextVerAlign(), ui::kVerAlignBottom);
}

// A read-only, single-line, plain-text box ignores typing, Backspace and Ctrl+V, yet still takes a
// selection and copies it.
TEST_F(RichEditTest, ReadOnlyFieldIsSelectableNotEditable) {
  edit_.SetAttribute(L"multiline", L"false");
  edit_.SetAttribute(L"readonly", L"true");
  edit_.SetAttribute(L"rich", L"false");
  edit_.SetAttribute(L"text", L"C:\\Program Files\\Kestrova");
  Type(L"xyz");
  Press(VK_BACK, L'\b');
  PutOnClipboard(L"pasted");
  SetModifiers(true, false);
  // Ctrl+V arrives as character 0x16, the letter V (0x56) less 0x40, with Ctrl held in the
  // thread's keyboard state.
  Press('V', 0x16);
  SetModifiers(false, false);
  EXPECT_EQ(edit_.GetText(), L"C:\\Program Files\\Kestrova");

  // Positions 3 to 10 skip the three-character drive prefix and cover the seven letters of
  // "Program".
  edit_.SetSel(3, 10);
  long start = 0;
  long end = 0;
  edit_.GetSel(&start, &end);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 10);
  edit_.Copy();
  EXPECT_EQ(ClipboardText(), L"Program");
}

// Digit-only mode is set once and kept across cases. Typed letters are dropped and pasted text
// keeps only its digits: "12" plus a paste of "x4-5y" gives "1245", and the third paste adds
// nothing.
TEST_F(RichEditTest, NumberModeKeepsOnlyDigits) {
  struct Case {
    const wchar_t* typed;
    const wchar_t* clipboard;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"a1b2c3", L"", L"123"},
      {L"12", L"x4-5y", L"1245"},
      {L"7", L"没有数字", L"7"},
  };
  edit_.SetAttribute(L"number", L"true");
  for (const Case& c : cases) {
    edit_.SetText(L"");
    Type(c.typed);
    // An empty clipboard string means the case pastes nothing.
    if (*c.clipboard) {
      PutOnClipboard(c.clipboard);
      SetModifiers(true, false);
      Press('V', 0x16);
      SetModifiers(false, false);
    }
    EXPECT_EQ(edit_.GetText(), c.expected) << c.typed << L" + " << c.clipboard;
  }
}

// The kEventReturn notification is raised only when want_return_msg is on, Shift is up, and
// whether Ctrl is held matches returnmsgwantctrl. Every other press reaches the engine and breaks
// the line; for example, want_ctrl on with no Ctrl gives a break.
TEST_F(RichEditTest, ReturnKey) {
  struct Case {
    bool want_return_msg;
    bool want_ctrl;
    bool ctrl;
    bool shift;
    bool raises_event;
    bool inserts_break;
  };
  const Case cases[] = {
      {true, false, false, false, true, false},
      {true, false, true, false, false, true},  // Ctrl+Return breaks the line
      // Shift+Return always goes to the engine and never raises the event; the engine breaks
      // the line inside the paragraph. Wine's engine reads that break back as a space where
      // Windows' gives a vertical tab (the real-window test shows the second line).
      {true, false, false, true, false, true},
      {true, true, true, false, true, false},
      {true, true, false, false, false, true},
      {false, false, false, false, false, true},
  };
  edit_.SetAttribute(L"multiline", L"true");
  for (const Case& c : cases) {
    edit_.SetWantReturnMsg(c.want_return_msg);
    edit_.SetReturnMsgWantCtrl(c.want_ctrl);
    // With "ab" and the caret between the letters, a break lands at index 1 and the text grows to
    // three characters.
    edit_.SetText(L"ab");
    edit_.SetSel(1, 1);
    // Cleared so the count covers only this press.
    window_.notified.clear();
    SetModifiers(c.ctrl, c.shift);
    // Ctrl+Return is delivered with a line-feed character; a plain or Shift Return comes with a
    // carriage return.
    Press(VK_RETURN, c.ctrl ? L'\n' : L'\r');
    SetModifiers(false, false);
    bool raised = std::count(window_.notified.begin(), window_.notified.end(),
                             ui::kEventReturn) == 1;
    std::wstring text = edit_.GetText();
    EXPECT_EQ(raised, c.raises_event) << c.ctrl << c.shift << c.want_ctrl;
    std::wstring breaks = c.shift ? L"\v " : L"\r\n\v";
    EXPECT_EQ(text.size() == 3 && breaks.find(text[1]) != std::wstring::npos, c.inserts_break)
        << c.ctrl << c.shift << c.want_ctrl;
    EXPECT_EQ(text.front(), L'a');
  }
}

// With a kEventTab handler attached, Tab raises the event and inserts nothing. Once wanttab is on,
// Tab goes to the engine, the handler is not called again, and a tab character is typed.
TEST_F(RichEditTest, TabRaisesEventUnlessWanted) {
  int tabs = 0;
  edit_.AttachEvent(ui::kEventTab, [&tabs](EventArgs*) {
    ++tabs;
    return true;
  });
  edit_.SetText(L"");
  Press(VK_TAB, L'\t');
  EXPECT_EQ(tabs, 1);
  EXPECT_EQ(edit_.GetText(), L"");
  edit_.SetAttribute(L"wanttab", L"true");
  Press(VK_TAB, L'\t');
  EXPECT_EQ(tabs, 1);
  EXPECT_EQ(edit_.GetText(), L"\t");
}

// Non-ASCII text must survive being set through the text attribute, pasted at the end and copied
// back. At least one kEventTextChange is required.
TEST_F(RichEditTest, ChineseTextThroughTextAndClipboard) {
  int changes = 0;
  edit_.AttachEvent(ui::kEventTextChange, [&changes](EventArgs*) {
    ++changes;
    return true;
  });
  edit_.SetAttribute(L"text", L"数据恢复");
  EXPECT_EQ(edit_.GetText(), L"数据恢复");
  PutOnClipboard(L"安装目录");
  // With both ends at -1 the paste lands after the existing text, as the expected result shows.
  edit_.SetSel(-1, -1);
  SetModifiers(true, false);
  Press('V', 0x16);
  SetModifiers(false, false);
  EXPECT_EQ(edit_.GetText(), L"数据恢复安装目录");
  EXPECT_GE(changes, 1);
  edit_.SetSel(0, 2);
  edit_.Copy();
  EXPECT_EQ(ClipboardText(), L"数据");
}

// Paints a fresh box per case onto a white 300 by 80 surface and counts changed pixels. Real text
// leaves ink and an empty box leaves none. The prompt text is set on every box but shows on an
// empty one only in prompt mode.
TEST_F(RichEditTest, PaintShowsTextAndPrompt) {
  struct Case {
    const wchar_t* text;
    bool prompt_mode;
    bool expect_ink;
  };
  const Case cases[] = {
      {L"Kestrova 安装", false, true},
      {L"", false, false},
      {L"", true, true},  // the prompt stands in for the empty text
  };
  for (const Case& c : cases) {
    RichEdit edit;
    edit.SetWindow(&window_, nullptr);
    edit.SetAttribute(L"font", std::to_wstring(big_font_));
    edit.SetAttribute(L"prompttext", L"请输入反馈");
    if (c.prompt_mode) edit.SetAttribute(L"promptmode", L"true");
    edit.SetText(c.text);
    edit.SetPos(RECT{0, 0, 300, 80});
    ui_test::Surface surface(300, 80, 0xFFFFFFFF);
    edit.Paint(surface.context(), RECT{0, 0, 300, 80});
    int ink = surface.CountDiffering(0xFFFFFFFF, 48);
    if (c.expect_ink) {
      EXPECT_GT(ink, 100) << c.text << c.prompt_mode;
    } else {
      EXPECT_EQ(ink, 0) << c.text << c.prompt_mode;
    }
  }
}

}  // namespace

// A layered window shows no system caret: the focused box draws it in the caret colour.
TEST_F(RichEditTest, FocusedBoxDrawsItsCaret) {
  for (bool focused : {false, true}) {
    RichEdit edit;
    edit.SetWindow(&window_, nullptr);
    edit.SetAttribute(L"font", std::to_wstring(big_font_));
    edit.SetAttribute(L"caretcolor", L"red");
    edit.SetPos(RECT{0, 0, 300, 80});
    // Focus arrives as kEventSetFocus through the TestWindow, which records it and dispatches it
    // to the box.
    if (focused) window_.NotifyControl(&edit, ui::kEventSetFocus);
    ui_test::Surface surface(300, 80, 0xFFFFFFFF);
    edit.Paint(surface.context(), RECT{0, 0, 300, 80});
    int red = 0;
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 300; ++x) {
        DWORD argb = surface.At(x, y);
        // Counts strongly red ARGB pixels: red byte above 200, green and blue below 80. The
        // comparison adds as 0 or 1.
        red += (argb >> 16 & 0xFF) > 200 && (argb >> 8 & 0xFF) < 80 && (argb & 0xFF) < 80;
      }
    }
    if (focused) {
      EXPECT_GT(red, 10) << "a caret line as tall as the text";
    } else {
      EXPECT_EQ(red, 0);
    }
  }
}

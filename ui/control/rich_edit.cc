// Every attribute of the text box is in the table at the top of RichEdit::SetAttribute.

#include "ui/control/rich_edit.h"

#include "ui/animation/timer_manager.h"

#include <oleauto.h>
#include <shlobj.h>

#include <cwctype>
#include <functional>
#include <map>

#include "base/system_library.h"
#include "ui/control/number_list.h"
#include "ui/control/text_services.h"
#include "ui/core/global_manager.h"
#include "ui/core/lang_manager.h"
#include "ui/core/window.h"
#include "ui/render/render_context.h"

namespace ui {

// Passed to QueryInterface on the object the engine's factory returns, in TextHost::Create, to get
// the services_ pointer every call into the engine goes through.
const GUID kIidTextServices = {
    0x8d33f740, 0xcf58, 0x11ce, {0xa8, 0x9d, 0x00, 0xaa, 0x00, 0x6c, 0xad, 0xc5}};
// Answered by TextHost::QueryInterface, together with IID_IUnknown, with the host itself; any
// other id gets E_NOINTERFACE.
const GUID kIidTextHost = {
    0x13e670f4, 0x1a5a, 0x11cf, {0xab, 0xeb, 0x00, 0xaa, 0x00, 0xb6, 0x5e, 0xa1}};

namespace {

using CreateTextServicesFunction = HRESULT(WINAPI*)(IUnknown* outer, IUnknown* host,
                                                    IUnknown** services);

// The newer engine that other products install into the shared folder of Common Files, loaded
// by its full path. Null when there is none.
HMODULE LoadSharedRichEdit() {
  wchar_t common_files[MAX_PATH];
  // The folder path is written into a MAX_PATH buffer; if it cannot be found, the caller falls
  // back to the system library.
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES_COMMON, nullptr, SHGFP_TYPE_CURRENT,
                                common_files))) {
    return nullptr;
  }
  std::wstring path = std::wstring(common_files) + L"\\microsoft shared\\msftedit50.dll";
  // A missing file gives null here without a load attempt, so the caller goes straight to its
  // fallback.
  if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
  return ::LoadLibraryW(path.c_str());
}

// The library's CreateTextServices; a library without it is let go again.
CreateTextServicesFunction FindFactory(HMODULE library) {
  // A null library, from a failed or skipped load, passes straight through as a null factory, so
  // the caller can chain attempts with plain null checks.
  if (!library) return nullptr;
  auto factory = reinterpret_cast<CreateTextServicesFunction>(
      reinterpret_cast<void*>(::GetProcAddress(library, "CreateTextServices")));
  // On success the library is never freed: the returned pointer lives in it, and every later text
  // box calls it.
  if (!factory) ::FreeLibrary(library);
  return factory;
}

// The shared newer engine when installed, else the system's msftedit.dll. Never by bare name:
// the program runs elevated from a folder anyone can write to, where a planted copy would be
// found first. Loaded once and kept, since every text box of the process shares it.
CreateTextServicesFunction TextServicesFactory() {
  // A function-local static is initialised once, on the first call, even across threads. A null
  // result is kept as well, so after one failed load no later text box tries again and each one
  // runs without an engine.
  static CreateTextServicesFunction factory = [] {
    CreateTextServicesFunction found = FindFactory(LoadSharedRichEdit());
    if (!found) found = FindFactory(nbase::LoadSystemLibrary(L"msftedit.dll"));
    if (!found) ::OutputDebugStringW(L"RichEdit: no rich edit engine could be loaded\n");
    return found;
  }();
  return factory;
}

COLORREF ToColorRef(DWORD argb) {
  // Drops the alpha byte and reorders the channels into a COLORREF; for example 0xFF102030 gives
  // red 0x10, green 0x20, blue 0x30.
  return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// The high bit of GetKeyState's result is set while the key is held down.
bool IsKeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

}  // namespace

// The engine's host: answers its questions from the control (rect, formats, property bits) and
// turns its requests (repaint, caret, notifications) into the control's and window's calls.
// Lifetime is the control's; the engine's reference counting on it is not used.
class TextHost : public TextHostInterface {
 public:
  // These formats are the engine's defaults until SetFont or SetTextColor overwrite fields of them
  // and push them again.
  explicit TextHost(RichEdit* owner) : owner_(owner) {
    char_format_.cbSize = sizeof(char_format_);
    char_format_.dwMask = CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE |
                          CFM_STRIKEOUT | CFM_CHARSET | CFM_OFFSET | CFM_PROTECTED;
    // Heights are in twips, 20 per point, so 12 * 20 = 240 is a 12-point font.
    char_format_.yHeight = 12 * 20;
    char_format_.bCharSet = DEFAULT_CHARSET;
    ::lstrcpynW(char_format_.szFaceName, L"Tahoma", LF_FACESIZE);
    para_format_.cbSize = sizeof(para_format_);
    // All paragraph fields are declared valid; StyleChanged later changes only wAlignment.
    para_format_.dwMask = PFM_ALL;
    para_format_.wAlignment = PFA_LEFT;
    para_format_.cTabCount = 1;
    para_format_.rgxTabs[0] = 720;  // half an inch, in twips
  }
  // Also runs after a failed Create, so each pointer is checked; either COM pointer may already be
  // set when a later step failed.
  ~TextHost() {
    if (services_) services_->Release();
    if (unknown_) unknown_->Release();
    if (memory_dc_) ::DeleteDC(memory_dc_);
  }

  // Needs both the engine's IUnknown and its services interface; a false return makes the RichEdit
  // constructor drop the host, so the control runs without an engine.
  bool Create() {
    CreateTextServicesFunction create = TextServicesFactory();
    if (!create || FAILED(create(nullptr, this, &unknown_)) || !unknown_) return false;
    if (FAILED(unknown_->QueryInterface(kIidTextServices, reinterpret_cast<void**>(&services_))) ||
        !services_) {
      return false;
    }
    LRESULT ignored = 0;
    // Only change notifications are asked for; they come back through TxNotify and become the
    // control's text-change event.
    services_->TxSendMessage(EM_SETEVENTMASK, 0, ENM_CHANGE, &ignored);
    return true;
  }

  TextServicesInterface* services() const { return services_; }
  DWORD& property_bits() { return property_bits_; }
  CHARFORMATW& char_format() { return char_format_; }
  PARAFORMAT& para_format() { return para_format_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, kIidTextHost)) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed counts: the engine's releases never delete the host, which the RichEdit's unique_ptr
  // owns.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  // With a window, the engine gets that window's DC; without one, a memory DC that is created once
  // and kept until the host is destroyed.
  HDC KESTROVA_TX_CALL TxGetDC() override {
    HWND hwnd = Hwnd();
    if (hwnd) return ::GetDC(hwnd);
    // Off-screen the engine measures against a screen-compatible memory context.
    if (!memory_dc_) memory_dc_ = ::CreateCompatibleDC(nullptr);
    return memory_dc_;
  }
  INT KESTROVA_TX_CALL TxReleaseDC(HDC dc) override {
    // The kept memory DC is not released here, since later calls reuse it; it is deleted only in
    // the destructor.
    return dc == memory_dc_ ? 1 : ::ReleaseDC(Hwnd(), dc);
  }
  // The box shows its own bars; the engine's requests about native ones are answered as done.
  BOOL KESTROVA_TX_CALL TxShowScrollBar(INT, BOOL) override { return TRUE; }
  BOOL KESTROVA_TX_CALL TxEnableScrollBar(INT, INT) override { return TRUE; }
  BOOL KESTROVA_TX_CALL TxSetScrollRange(INT, LONG, INT, BOOL) override { return TRUE; }
  BOOL KESTROVA_TX_CALL TxSetScrollPos(INT, INT, BOOL) override { return TRUE; }
  // The engine's area is never invalidated on its own: the whole control repaints.
  void KESTROVA_TX_CALL TxInvalidateRect(LPCRECT, BOOL) override { owner_->Invalidate(); }
  void KESTROVA_TX_CALL TxViewChange(BOOL) override {}
  // The system caret keeps the input method's composition window at the caret, but a layered
  // window shows only what is drawn into its surface: the control draws the caret itself from
  // the state kept here.
  BOOL KESTROVA_TX_CALL TxCreateCaret(HBITMAP bitmap, INT width, INT height) override {
    // A zero or negative width is stored as 1 so the caret the control draws stays visible. The
    // owner is told before the system caret is touched, so it repaints even with no window.
    caret_.size = SIZE{width > 0 ? width : 1, height};
    owner_->OnCaretChanged();
    HWND hwnd = Hwnd();
    // With no window, only the stored state changes and the call still reports success.
    return hwnd ? ::CreateCaret(hwnd, bitmap, width, height) : TRUE;
  }
  BOOL KESTROVA_TX_CALL TxShowCaret(BOOL show) override {
    caret_.shown = show != FALSE;
    owner_->OnCaretChanged();
    HWND hwnd = Hwnd();
    if (!hwnd) return TRUE;
    return show ? ::ShowCaret(hwnd) : ::HideCaret(hwnd);
  }
  BOOL KESTROVA_TX_CALL TxSetCaretPos(INT x, INT y) override {
    caret_.position = POINT{x, y};
    owner_->OnCaretChanged();
    return Hwnd() ? ::SetCaretPos(x, y) : TRUE;
  }
  BOOL KESTROVA_TX_CALL TxSetTimer(UINT id, UINT timeout) override {
    // Timers need a window handle, so without one the request fails rather than appearing to
    // succeed.
    HWND hwnd = Hwnd();
    return hwnd ? ::SetTimer(hwnd, id, timeout, nullptr) != 0 : FALSE;
  }
  void KESTROVA_TX_CALL TxKillTimer(UINT id) override {
    if (Hwnd()) ::KillTimer(Hwnd(), id);
  }
  void KESTROVA_TX_CALL TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) override {
    owner_->Invalidate();
  }
  // Releasing only when this window holds the capture keeps another window's capture intact.
  void KESTROVA_TX_CALL TxSetCapture(BOOL capture) override {
    HWND hwnd = Hwnd();
    if (!hwnd) return;
    if (capture) {
      ::SetCapture(hwnd);
    } else if (::GetCapture() == hwnd) {
      ::ReleaseCapture();
    }
  }
  // Focus requests from the engine go through the control, so the framework's own focus handling
  // runs.
  void KESTROVA_TX_CALL TxSetFocus() override { owner_->SetFocus(); }
  void KESTROVA_TX_CALL TxSetCursor(HCURSOR cursor, BOOL) override { ::SetCursor(cursor); }
  BOOL KESTROVA_TX_CALL TxScreenToClient(LPPOINT point) override {
    return Hwnd() ? ::ScreenToClient(Hwnd(), point) : TRUE;
  }
  BOOL KESTROVA_TX_CALL TxClientToScreen(LPPOINT point) override {
    return Hwnd() ? ::ClientToScreen(Hwnd(), point) : TRUE;
  }
  HRESULT KESTROVA_TX_CALL TxActivate(LONG* old_state) override {
    *old_state = 0;
    return S_OK;
  }
  HRESULT KESTROVA_TX_CALL TxDeactivate(LONG) override { return S_OK; }
  // The engine lays out inside the padding box minus the visible scroll bars, the same rect used
  // for drawing and for OnTxInPlaceActivate.
  HRESULT KESTROVA_TX_CALL TxGetClientRect(LPRECT rect) override {
    *rect = owner_->GetTextRect();
    return S_OK;
  }
  HRESULT KESTROVA_TX_CALL TxGetViewInset(LPRECT inset) override {
    ::SetRectEmpty(inset);
    return S_OK;
  }
  HRESULT KESTROVA_TX_CALL TxGetCharFormat(const CHARFORMATW** format) override {
    *format = &char_format_;
    return S_OK;
  }
  HRESULT KESTROVA_TX_CALL TxGetParaFormat(const PARAFORMAT** format) override {
    *format = &para_format_;
    return S_OK;
  }
  COLORREF KESTROVA_TX_CALL TxGetSysColor(int index) override { return ::GetSysColor(index); }
  HRESULT KESTROVA_TX_CALL TxGetBackStyle(LONG* style) override {
    *style = 0;  // transparent: the box paints its own background
    return S_OK;
  }
  // INFINITE puts no limit on the text length.
  HRESULT KESTROVA_TX_CALL TxGetMaxLength(DWORD* length) override {
    *length = INFINITE;
    return S_OK;
  }
  HRESULT KESTROVA_TX_CALL TxGetScrollBars(DWORD* bars) override {
    *bars = owner_->style_ & (WS_HSCROLL | WS_VSCROLL | ES_AUTOHSCROLL | ES_AUTOVSCROLL);
    return S_OK;
  }
  HRESULT KESTROVA_TX_CALL TxGetPasswordChar(WCHAR* ch) override {
    *ch = L'*';
    return S_OK;
  }
  HRESULT KESTROVA_TX_CALL TxGetAcceleratorPos(LONG* pos) override {
    *pos = -1;
    return S_OK;
  }
  HRESULT KESTROVA_TX_CALL TxGetExtent(LPSIZEL) override { return E_NOTIMPL; }
  HRESULT KESTROVA_TX_CALL OnTxCharFormatChange(const CHARFORMATW*) override { return S_OK; }
  HRESULT KESTROVA_TX_CALL OnTxParaFormatChange(const PARAFORMAT*) override { return S_OK; }
  HRESULT KESTROVA_TX_CALL TxGetPropertyBits(DWORD mask, DWORD* bits) override {
    *bits = property_bits_ & mask;
    return S_OK;
  }
  HRESULT KESTROVA_TX_CALL TxNotify(DWORD code, void*) override {
    // Only EN_CHANGE is acted on, the one notification Create enabled.
    if (code == EN_CHANGE) owner_->OnEngineTextChanged();
    return S_OK;
  }
  HIMC KESTROVA_TX_CALL TxImmGetContext() override {
    return Hwnd() ? ::ImmGetContext(Hwnd()) : nullptr;
  }
  void KESTROVA_TX_CALL TxImmReleaseContext(HIMC context) override {
    if (Hwnd()) ::ImmReleaseContext(Hwnd(), context);
  }
  HRESULT KESTROVA_TX_CALL TxGetSelectionBarWidth(LONG* width) override {
    *width = 0;
    return S_OK;
  }

 private:
  // Null while the control belongs to no window; the Tx methods above then skip the system calls.
  HWND Hwnd() const { return owner_->GetWindow() ? owner_->GetWindow()->GetHWND() : nullptr; }

 public:
  // Read by RichEdit::CaretRect and PaintCaret; only the Tx caret methods above change it.
  const RichEdit::CaretState& caret() const { return caret_; }

 private:

  RichEdit* owner_;
  IUnknown* unknown_ = nullptr;
  TextServicesInterface* services_ = nullptr;
  HDC memory_dc_ = nullptr;
  // Initial bits for the engine's creation; StyleChanged replaces them from the control's flags.
  DWORD property_bits_ = kTxtBitRichText | kTxtBitWordWrap;
  RichEdit::CaretState caret_;
  CHARFORMATW char_format_ = {};
  PARAFORMAT para_format_ = {};
};

void RichEdit::SetAttribute(const std::wstring& name, const std::wstring& value) {
  using Setter = std::function<void(RichEdit*, const std::wstring&)>;
  // "true" sets and "false" clears; any other value leaves the setting alone.
  auto tri_state = [](const std::wstring& v, const std::function<void(bool)>& set) {
    // Two separate tests, so a value such as "yes" calls neither branch.
    if (v == L"true") set(true);
    if (v == L"false") set(false);
  };
  // Built once, on the first call, and shared by every RichEdit; a name found here never reaches
  // ScrollableBox.
  static const std::map<std::wstring, Setter> kSetters = {
      {L"vscrollbar",
       [](RichEdit* e, const std::wstring& v) {
         // The horizontal bar is kept as it is by passing whether it currently exists.
         e->SetStyleBit(kStyleVScroll, ReadBool(v));
         e->EnableScrollBar(ReadBool(v), e->GetHorizontalScrollBar() != nullptr);
       }},
      {L"hscrollbar",
       [](RichEdit* e, const std::wstring& v) {
         // The horizontal bar's historical extra bit is the digit-only value; digit-only mode
         // follows the number attribute alone, so the bit is kept only in the style word.
         bool on = ReadBool(v);
         e->SetStyleBit(kStyleHScroll, on);
         if (on) {
           e->style_ |= kStyleNumber;
         } else if (!(e->style_ & kStyleVScroll)) {
           e->style_ &= ~kStyleNumber;
         }
         // The vertical bar is kept as it is; only the horizontal one follows the value.
         e->EnableScrollBar(e->GetVerticalScrollBar() != nullptr, on);
       }},
      {L"autovscroll",
       [tri_state](RichEdit* e, const std::wstring& v) {
         tri_state(v, [e](bool on) { e->SetStyleBit(kStyleAutoVScroll, on); });
       }},
      {L"autohscroll",
       [tri_state](RichEdit* e, const std::wstring& v) {
         tri_state(v, [e](bool on) { e->SetStyleBit(kStyleAutoHScroll, on); });
       }},
      {L"multiline",
       [tri_state](RichEdit* e, const std::wstring& v) {
         tri_state(v, [e](bool on) { e->SetMultiLine(on); });
       }},
      {L"readonly",
       [tri_state](RichEdit* e, const std::wstring& v) {
         tri_state(v, [e](bool on) { e->SetReadOnly(on); });
       }},
      {L"password",
       [tri_state](RichEdit* e, const std::wstring& v) {
         tri_state(v, [e](bool on) { e->SetPassword(on); });
       }},
      {L"number",
       [tri_state](RichEdit* e, const std::wstring& v) {
         tri_state(v, [e](bool on) { e->SetNumberOnly(on); });
       }},
      {L"align",
       [](RichEdit* e, const std::wstring& v) {
         // Plain substring tests. Within each axis a later word wins, so "left right" is right. An
         // axis with none of its words keeps its current setting; for example "right vcenter"
         // stores 2 and a centred vertical alignment.
         auto has = [&v](const wchar_t* word) { return v.find(word) != std::wstring::npos; };
         DWORD horizontal = e->style_ & kStyleHAlignMask;
         if (has(L"left")) horizontal = 0;
         if (has(L"hcenter")) horizontal = 1;
         if (has(L"right")) horizontal = 2;
         e->style_ = (e->style_ & ~kStyleHAlignMask) | horizontal;
         if (has(L"top")) e->text_ver_align_ = kVerAlignTop;
         if (has(L"vcenter")) e->text_ver_align_ = kVerAlignCenter;
         if (has(L"bottom")) e->text_ver_align_ = kVerAlignBottom;
         e->StyleChanged();
       }},
      {L"normaltextcolor",
       [](RichEdit* e, const std::wstring& v) {
         // Leading whitespace is skipped before the colour name reaches SetTextColor.
         size_t start = 0;
         while (start < v.size() && std::iswspace(v[start])) ++start;
         e->SetTextColor(v.substr(start));
       }},
      {L"disabledtextcolor",
       [](RichEdit* e, const std::wstring& v) {
         e->disabled_text_color_ = v;
         // While disabled, re-applying the normal colour makes SetTextColor choose the new
         // disabled one and push it to the engine.
         if (!e->IsEnabled()) e->SetTextColor(e->text_color_);
       }},
      {L"caretcolor", [](RichEdit* e, const std::wstring& v) { e->caret_color_ = v; }},
      {L"promptmode",
       [](RichEdit* e, const std::wstring& v) {
         // Only "true" changes the flag; any other value, "false" included, leaves it as it is.
         if (v == L"true") e->prompt_mode_ = true;
       }},
      {L"promptcolor", [](RichEdit* e, const std::wstring& v) { e->prompt_color_ = v; }},
      {L"prompttext", [](RichEdit* e, const std::wstring& v) { e->prompt_text_ = v; }},
      {L"prompttextid", [](RichEdit* e, const std::wstring& v) { e->prompt_text_id_ = v; }},
      {L"focusedimage",
       [](RichEdit* e, const std::wstring& v) {
         e->focused_image_.SetImageString(v);
         e->Invalidate();
       }},
      {L"font", [](RichEdit* e, const std::wstring& v) { e->SetFont(ReadInt(v)); }},
      {L"text", [](RichEdit* e, const std::wstring& v) { e->SetText(v); }},
      {L"textid",
       [](RichEdit* e, const std::wstring& v) {
         // The text is looked up once, when the attribute is read; a later language change does
         // not update it.
         e->SetText(LangManager::GetInstance()->GetStringViaID(v));
       }},
      {L"wanttab", [](RichEdit* e, const std::wstring& v) { e->SetWantTab(ReadBool(v)); }},
      {L"wantreturnmsg",
       [](RichEdit* e, const std::wstring& v) { e->SetWantReturnMsg(ReadBool(v)); }},
      {L"returnmsgwantctrl",
       [](RichEdit* e, const std::wstring& v) { e->SetReturnMsgWantCtrl(ReadBool(v)); }},
      {L"rich", [](RichEdit* e, const std::wstring& v) { e->SetRich(ReadBool(v)); }},
  };
  auto found = kSetters.find(name);
  if (found == kSetters.end()) {
    ScrollableBox::SetAttribute(name, value);
    return;
  }
  found->second(this, value);
}

// The host needs this control's address for its callbacks, so it is created in the initialiser
// list.
RichEdit::RichEdit() : host_(std::make_unique<TextHost>(this)) {
  SetCursorType(kCursorIbeam);
  if (!host_->Create()) {
    ::OutputDebugStringA("RichEdit: the text services could not be created\n");
    // Dropping the host makes HasEngine false, so every later engine call in this class returns
    // early or sends nothing.
    host_.reset();
    return;
  }
  // Pushes the initial property bits, alignment and wrap setting to the new engine.
  StyleChanged();
}

RichEdit::~RichEdit() = default;

bool RichEdit::HasEngine() const { return host_ && host_->services(); }

LRESULT RichEdit::Send(UINT msg, WPARAM wparam, LPARAM lparam) const {
  // Without an engine every message answers 0, the same as an engine that returns 0.
  if (!HasEngine()) return 0;
  LRESULT result = 0;
  host_->services()->TxSendMessage(msg, wparam, lparam, &result);
  return result;
}

void RichEdit::SetWindow(Window* window, Box* parent, bool init) {
  ScrollableBox::SetWindow(window, parent, init);
}

void RichEdit::SetPos(RECT rect) {
  ScrollableBox::SetPos(rect);
  if (!HasEngine()) return;
  RECT text_rect = GetTextRect();
  // Repeated on every move or resize so the engine always has the current text rect.
  host_->services()->OnTxInPlaceActivate(&text_rect);
  // Tell the engine its client rect changed so it lays the text out again.
  host_->services()->OnTxPropertyBitsChange(kTxtBitClientRectChange, kTxtBitClientRectChange);
}

void RichEdit::SetEnabled(bool enabled) {
  ScrollableBox::SetEnabled(enabled);
  // Re-applies the colour so SetTextColor picks the disabled or normal colour for the new state.
  SetTextColor(text_color_);
}

// Asks the engine how tall its text is when laid out at |width| pixels (the control's width,
// padding included), and adds the vertical padding back.
int RichEdit::GetNaturalHeight(int width) const {
  // A width of 200 with 5 pixels of padding on each side asks for a layout 190 wide; a text height
  // of 48 then gives 48 plus the top and bottom padding.
  if (!HasEngine() || width <= 0) return 0;
  RECT padding = GetLayout()->GetPadding();
  SIZEL extent = {0, 0};  // ignored when fitting to content
  LONG text_width = width - padding.left - padding.right;
  LONG text_height = 0;
  // The engine measures against the screen's DC, which is released right after the call whatever
  // the result.
  HDC screen = ::GetDC(nullptr);
  HRESULT hr = host_->services()->TxGetNaturalSize(DVASPECT_CONTENT, screen, nullptr, nullptr,
                                                    kTxtNaturalSizeFitToContent, &extent,
                                                    &text_width, &text_height);
  ::ReleaseDC(nullptr, screen);
  // A failure or an empty measure reads as 0, the same as having no engine.
  if (FAILED(hr) || text_height <= 0) return 0;
  return text_height + padding.top + padding.bottom;
}

RECT RichEdit::GetTextRect() const {
  RECT rect = GetPaddingPos();
  // Only visible bars take room, so hiding a bar widens or heightens the text area.
  if (ScrollBar* bar = GetVerticalScrollBar(); bar && bar->IsVisible()) {
    rect.right -= bar->GetFixedWidth();
  }
  if (ScrollBar* bar = GetHorizontalScrollBar(); bar && bar->IsVisible()) {
    rect.bottom -= bar->GetFixedHeight();
  }
  return rect;
}

void RichEdit::SetStyleBit(DWORD bit, bool on) {
  // Every change goes through StyleChanged, which pushes the new state to the engine.
  style_ = on ? (style_ | bit) : (style_ & ~bit);
  StyleChanged();
}

void RichEdit::StyleChanged() {
  if (!HasEngine()) return;
  // Wrapping starts on and is cleared below for a single line, so only multi-line boxes wrap.
  DWORD bits = kTxtBitWordWrap;
  // rich_, read_only_ and password_ are read from the members, not from style_, so their setters
  // must set the member before calling SetStyleBit.
  if (rich_) bits |= kTxtBitRichText;
  if (style_ & kStyleMultiLine) bits |= kTxtBitMultiLine;
  if (read_only_) bits |= kTxtBitReadOnly;
  if (password_) bits |= kTxtBitUsePassword;
  // A single line scrolls sideways instead of wrapping.
  if (!(style_ & kStyleMultiLine)) bits &= ~kTxtBitWordWrap;
  host_->property_bits() = bits;
  PARAFORMAT& para = host_->para_format();
  // Indexed by the masked alignment bits: the 0, 1 and 2 the align attribute stores give left,
  // centre and right.
  static const WORD kAlignments[] = {PFA_LEFT, PFA_CENTER, PFA_RIGHT, PFA_LEFT};
  para.wAlignment = kAlignments[style_ & kStyleHAlignMask];
  // Lists every bit this method manages so the engine rereads each one, including those now
  // cleared.
  host_->services()->OnTxPropertyBitsChange(
      kTxtBitRichText | kTxtBitMultiLine | kTxtBitReadOnly | kTxtBitUsePassword | kTxtBitWordWrap |
          kTxtBitParaFormatChange,
      bits | kTxtBitParaFormatChange);
  // Some engines read the wrap bit only when they are created; the target device switches
  // wrapping (0: wrap at the client width, 1: never) at any time.
  Send(EM_SETTARGETDEVICE, 0, (bits & kTxtBitWordWrap) ? 0 : 1);
  Invalidate();
}

void RichEdit::SetMultiLine(bool multi_line) { SetStyleBit(kStyleMultiLine, multi_line); }

void RichEdit::SetReadOnly(bool read_only) {
  // Set first: SetStyleBit calls StyleChanged, which reads read_only_.
  read_only_ = read_only;
  SetStyleBit(kStyleReadOnly, read_only);
}

void RichEdit::SetPassword(bool password) {
  // Set first, because StyleChanged reads password_.
  password_ = password;
  SetStyleBit(kStylePassword, password);
}

void RichEdit::SetNumberOnly(bool number) {
  // number_ drives character filtering and the paste path; the style bit does not affect the
  // engine's property bits.
  number_ = number;
  SetStyleBit(kStyleNumber, number);
}

void RichEdit::SetRich(bool rich) {
  // StyleChanged reads rich_, so no style bit is needed.
  rich_ = rich;
  StyleChanged();
}

void RichEdit::SetFont(int index) {
  font_ = index;
  // A negative index fetches font 0, while font_ keeps the given value; PaintText maps negatives
  // to 0 the same way.
  FontInfo* font = GlobalManager::GetFont(index < 0 ? 0 : static_cast<size_t>(index));
  if (!font || !HasEngine()) return;
  CHARFORMATW& format = host_->char_format();
  ::lstrcpynW(format.szFaceName, font->font_name.c_str(), LF_FACESIZE);
  // Pixels to twips at the screen's logical resolution.
  HDC screen = ::GetDC(nullptr);
  // A DPI that does not read as positive is replaced by 96 so MulDiv never divides by zero.
  int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  // Pixels to twips: a 16-pixel font at 96 DPI gives 16 * 1440 / 96 = 240 twips.
  format.yHeight = ::MulDiv(font->font_size, 1440, dpi > 0 ? dpi : 96);
  // Only these four effect bits are replaced; CFE_AUTOCOLOR is cleared so the stored text colour
  // applies.
  format.dwEffects = (format.dwEffects & ~(CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_AUTOCOLOR)) |
                     (font->bold ? CFE_BOLD : 0) | (font->italic ? CFE_ITALIC : 0) |
                     (font->underline ? CFE_UNDERLINE : 0);
  ApplyCharFormat();
}

void RichEdit::SetTextColor(const std::wstring& color) {
  text_color_ = color;
  if (!HasEngine()) return;
  // The disabled colour applies only while disabled and only when one is given; otherwise the
  // normal colour shows.
  const std::wstring& shown =
      IsEnabled() || disabled_text_color_.empty() ? text_color_ : disabled_text_color_;
  // With no colour to show, the engine keeps the colour it has.
  if (shown.empty()) return;
  CHARFORMATW& format = host_->char_format();
  format.crTextColor = ToColorRef(GlobalManager::GetTextColor(shown));
  // Without clearing auto-colour the engine would ignore crTextColor.
  format.dwEffects &= ~CFE_AUTOCOLOR;
  ApplyCharFormat();
}

// Tells the engine the host's character format changed. Some engines read the host's format
// only when they start, so it is also set directly, as the default and on the whole text.
void RichEdit::ApplyCharFormat() {
  // Called only after HasEngine was checked, since services() is used without a test.
  CHARFORMATW format = host_->char_format();
  host_->services()->OnTxPropertyBitsChange(kTxtBitCharFormatChange, kTxtBitCharFormatChange);
  Send(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
  Send(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
  Invalidate();
}

std::wstring RichEdit::GetPromptText() const {
  // An id takes precedence over a literal prompt text and is looked up on each call.
  if (!prompt_text_id_.empty()) return LangManager::GetInstance()->GetStringViaID(prompt_text_id_);
  return prompt_text_;
}

std::wstring RichEdit::GetText() const {
  if (!HasEngine()) return std::wstring();
  BSTR text = nullptr;
  // A failure reads as empty text, which also lets the prompt show in PaintText.
  if (FAILED(host_->services()->TxGetText(&text))) return std::wstring();
  std::wstring result = text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
  // The engine's BSTR belongs to the caller, so it is freed after being copied into the result.
  if (text) ::SysFreeString(text);
  return result;
}

void RichEdit::SetText(const std::wstring& text) {
  if (!HasEngine()) return;
  // TxSetText is called directly, bypassing the digit filter in HandleMessage.
  host_->services()->TxSetText(text.c_str());
  Invalidate();
}

void RichEdit::ReplaceSel(const std::wstring& text) {
  // TRUE makes the replacement undoable.
  Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

void RichEdit::SetSel(long start, long end) {
  // start and end are character positions, sent as one range.
  CHARRANGE range = {start, end};
  Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

void RichEdit::GetSel(long* start, long* end) const {
  CHARRANGE range = {0, 0};
  // Without an engine the range stays 0, 0.
  Send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
  *start = range.cpMin;
  *end = range.cpMax;
}

void RichEdit::Copy() { Send(WM_COPY); }

void RichEdit::Paste() {
  // A digit-only box filters the clipboard itself rather than letting the engine paste it as it
  // is.
  if (number_) {
    PasteDigits();
  } else {
    Send(WM_PASTE);
  }
}

void RichEdit::PasteDigits() {
  // A read-only box or a clipboard that cannot be opened pastes nothing.
  if (read_only_ || !::OpenClipboard(nullptr)) return;
  std::wstring digits;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (auto* text = static_cast<const wchar_t*>(::GlobalLock(data))) {
      for (const wchar_t* c = text; *c; ++c) {
        // Only ASCII digits are kept: "a1-2b" pastes "12"; text without digits pastes nothing.
        if (*c >= L'0' && *c <= L'9') digits += *c;
      }
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  if (!digits.empty()) ReplaceSel(digits);
}

void RichEdit::OnEngineTextChanged() { SendEvent(kEventTextChange); }

bool RichEdit::HandleReturn(bool key_down) {
  // Shift+Enter always reaches the engine, where it can break a line.
  if (IsKeyDown(VK_SHIFT)) return false;
  // The event fires only when the Ctrl state matches return_msg_want_ctrl_: with it true,
  // Ctrl+Enter raises the event and plain Enter goes to the engine; with it false, the reverse.
  if (!want_return_msg_ || IsKeyDown(VK_CONTROL) != return_msg_want_ctrl_) return false;
  // The key press raises the event; its character must not reach the engine either.
  if (key_down && GetWindow()) GetWindow()->NotifyControl(this, kEventReturn);
  return true;
}

bool RichEdit::HandleTab(bool key_down) {
  // With want_tab_ set the engine gets the tab; otherwise the key raises the tab event and its
  // character is swallowed.
  if (want_tab_) return false;
  if (key_down) SendEvent(kEventTab);
  return true;
}

void RichEdit::HandleMessage(EventArgs& args) {
  // A disabled control, or one without an engine, acts as a plain box.
  if (!IsEnabled() || !HasEngine()) {
    ScrollableBox::HandleMessage(args);
    return;
  }
  switch (args.type) {
    case kEventKeyDown:
      if (args.key == VK_RETURN && HandleReturn(true)) return;
      if (args.key == VK_TAB && HandleTab(true)) return;
      // Ctrl+Alt combinations, which some layouts use to type characters, are not taken as a
      // paste.
      if (args.key == L'V' && IsKeyDown(VK_CONTROL) && !IsKeyDown(VK_MENU)) {
        Paste();
        return;
      }
      // All other keys go to the engine with their original key data.
      Send(WM_KEYDOWN, args.key, args.lparam);
      return;
    case kEventKeyUp:
      Send(WM_KEYUP, args.key, args.lparam);
      return;
    case kEventChar:
      if (args.key == L'\r' && HandleReturn(false)) return;
      if (args.key == L'\t' && HandleTab(false)) return;
      if (args.key == 0x16 /* Ctrl+V */) return;  // pasted on the key press
      // Characters below a space, such as backspace, still reach the engine in digit-only mode;
      // other non-digits are dropped.
      if (number_ && args.key >= L' ' && !(args.key >= L'0' && args.key <= L'9')) return;
      Send(WM_CHAR, args.key, args.lparam);
      return;
    case kEventSetFocus:
      Send(WM_SETFOCUS);
      focused_ = true;
      StartCaretBlink();
      Invalidate();
      return;
    case kEventKillFocus:
      Send(WM_KILLFOCUS);
      // Leaving a read-only box collapses its selection to the selection's end.
      if (read_only_) {
        long start = 0;
        long end = 0;
        GetSel(&start, &end);
        SetSel(end, end);
      }
      focused_ = false;
      caret_blink_ = std::make_unique<nbase::WeakCallbackFlag>();  // stops the blinking
      Invalidate();
      return;
    case kEventMouseButtonDown:
    case kEventMouseButtonUp:
    case kEventMouseMove:
    case kEventMouseDoubleClick: {
      // Built once; only the four event types listed in the cases above reach the at() lookup.
      static const std::map<EventType, UINT> kMouseMessages = {
          {kEventMouseButtonDown, WM_LBUTTONDOWN},
          {kEventMouseButtonUp, WM_LBUTTONUP},
          {kEventMouseMove, WM_MOUSEMOVE},
          {kEventMouseDoubleClick, WM_LBUTTONDBLCLK}};
      // Focus is taken before the engine sees the press.
      if (args.type == kEventMouseButtonDown) SetFocus();
      Send(kMouseMessages.at(args.type), args.wparam,
           MAKELPARAM(args.mouse_point.x, args.mouse_point.y));
      // Presses, releases and double clicks also reach the base class; moves go only to the
      // engine.
      if (args.type != kEventMouseMove) ScrollableBox::HandleMessage(args);
      return;
    }
    case kEventMouseScrollWheel:
      // The engine lays out and scrolls the text itself; the box around it has no children
      // to scroll. The event carries the signed wheel delta, the message wants it high.
      Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(args.wparam)), args.lparam);
      return;
    default:
      ScrollableBox::HandleMessage(args);
  }
}

void RichEdit::PaintStatusImage(IRenderContext* context) {
  ScrollableBox::PaintStatusImage(context);
  // The focus image is drawn over the usual state images only while focused.
  if (IsFocused() && !focused_image_.attribute.image_string.empty()) {
    DrawImage(context, focused_image_);
  }
}

void RichEdit::PaintText(IRenderContext* context) {
  if (!HasEngine()) return;
  RECT text_rect = GetTextRect();
  std::wstring text = GetText();
  // The prompt stands in for the text while the box is empty and has no focus.
  if (text.empty() && prompt_mode_ && !IsFocused()) {
    std::wstring prompt = GetPromptText();
    // Without a prompt colour a fixed default colour is used.
    DWORD color = prompt_color_.empty() ? 0xFF999999 : GlobalManager::GetTextColor(prompt_color_);
    UINT style = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS;
    // The prompt is drawn as a single, vertically centred line with an ellipsis, in the control's
    // font or font 0.
    if (!prompt.empty()) context->DrawText(text_rect, prompt, color, font_ < 0 ? 0 : font_, style);
    return;
  }
  RECTL bounds = {text_rect.left, text_rect.top, text_rect.right, text_rect.bottom};
  // The engine draws straight into the render context's DC within the text rect; paint_rect_ is
  // passed as the area to update.
  host_->services()->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, context->GetDC(), nullptr,
                            &bounds, nullptr, &paint_rect_, nullptr, 0, kTxtViewInactive);
  PaintCaret(context);
}

RECT RichEdit::CaretRect() const {
  // Precondition: the host exists; callers run only when HasEngine held or the blink timer started
  // from focus handling, which needs it.
  const CaretState& caret = host_->caret();
  return RECT{caret.position.x, caret.position.y, caret.position.x + caret.size.cx,
              caret.position.y + caret.size.cy};
}

void RichEdit::PaintCaret(IRenderContext* context) {
  const CaretState& caret = host_->caret();
  // A hidden caret, the off phase of a blink, or a caret with no height draws nothing.
  if (!IsFocused() || !caret.shown || !caret_on_ || caret.size.cy <= 0) return;
  RECT rect = CaretRect();
  RECT text_rect = GetTextRect();
  // The caret is clipped to the text rect and skipped when it lies wholly outside it.
  if (!::IntersectRect(&rect, &rect, &text_rect)) return;
  // Without a caret colour the text colour is used; with neither, a fixed default.
  const std::wstring& color = !caret_color_.empty() ? caret_color_ : text_color_;
  context->DrawColor(rect, color.empty() ? 0xFF000000 : GlobalManager::GetTextColor(color));
}

// Blinks at the system's rate while the control has the focus; the flag's reset on focus loss
// (or destruction) ends the timer.
void RichEdit::StartCaretBlink() {
  // Replacing the flag cancels any timer left from an earlier focus, so there is only one blink
  // timer.
  caret_blink_ = std::make_unique<nbase::WeakCallbackFlag>();
  caret_on_ = true;
  UINT blink_ms = ::GetCaretBlinkTime();
  // 0 and INFINITE both leave the caret steadily on, with no timer.
  if (blink_ms == 0 || blink_ms == INFINITE) return;  // the user turned blinking off
  TimerManager::GetInstance()->AddCancelableTimer(caret_blink_->BindWeak([this] {
    caret_on_ = !caret_on_;
    InvalidateCaret();
  }), blink_ms, -1);
}

void RichEdit::InvalidateCaret() {
  // Only the caret's rect is repainted on each blink, not the whole control.
  if (GetWindow() != nullptr) GetWindow()->Invalidate(CaretRect());
}

void RichEdit::OnCaretChanged() {
  // Called by the host whenever the engine creates, shows, hides or moves the caret.
  caret_on_ = true;  // a moved caret shows at once, as the system's does
  Invalidate();
}

}  // namespace ui

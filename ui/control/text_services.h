/*
 * Declares the contract between a windowless rich-text engine and the control that hosts it,
 * together with the flag values passed across it. The engine calls TextHostInterface for what a
 * window would normally give it: device contexts, invalidation, caret, timers, scroll bars, layout
 * rects, formats and property bits. The host drives the engine through TextServicesInterface:
 * messages go in through TxSendMessage, painting through TxDraw, size queries through
 * TxGetNaturalSize and style changes through OnTxPropertyBitsChange. Both classes declare only
 * pure virtual methods beyond IUnknown's, so nothing here holds state.
 */
#pragma once

#include <windows.h>
#include <richedit.h>

// The windowless rich-text engine's two interfaces, declared here rather than taken from
// <textserv.h>: on 32-bit Windows (and Wine) the engine calls the host's methods and expects its
// own to be called with the thiscall convention, while that header declares them stdcall. Only the
// IUnknown methods are stdcall. The vtable order is the engine's.

#if defined(__i386__)
#define KESTROVA_TX_CALL __attribute__((thiscall))
#else
#define KESTROVA_TX_CALL
#endif

namespace ui {

// Property bits the host reports.
constexpr DWORD kTxtBitRichText = 0x1;
// Each bit is a single flag, so any set of them can be OR'ed into the mask and bits arguments of
// TxGetPropertyBits and OnTxPropertyBitsChange.
constexpr DWORD kTxtBitMultiLine = 0x2;
constexpr DWORD kTxtBitReadOnly = 0x4;
constexpr DWORD kTxtBitUsePassword = 0x10;
constexpr DWORD kTxtBitWordWrap = 0x200;
// These three report a change rather than a lasting property: setting one tells the engine to read
// the character format, paragraph format or client rect from the host again.
constexpr DWORD kTxtBitCharFormatChange = 0x20000;
constexpr DWORD kTxtBitParaFormatChange = 0x40000;
constexpr DWORD kTxtBitClientRectChange = 0x100000;
// Cast from -1, so every bit is set.
constexpr DWORD kTxtViewInactive = static_cast<DWORD>(-1);
// TxGetNaturalSize mode: the size the whole text needs at the given width.
constexpr DWORD kTxtNaturalSizeFitToContent = 1;

// The ids each of the two interfaces below answers to through IUnknown::QueryInterface.
extern const GUID kIidTextServices;  // {8D33F740-CF58-11CE-A89D-00AA006CADC5}
extern const GUID kIidTextHost;      // {13E670F4-1A5A-11CF-ABEB-00AA00B65EA1}

// Every method is pure virtual and sits in a fixed slot, so adding, removing or reordering one
// makes the engine call the wrong method through its vtable index.
class TextHostInterface : public IUnknown {
 public:
  // Each DC handed out by TxGetDC is given back through TxReleaseDC.
  virtual HDC KESTROVA_TX_CALL TxGetDC() = 0;
  virtual INT KESTROVA_TX_CALL TxReleaseDC(HDC dc) = 0;
  virtual BOOL KESTROVA_TX_CALL TxShowScrollBar(INT bar, BOOL show) = 0;
  virtual BOOL KESTROVA_TX_CALL TxEnableScrollBar(INT flags, INT arrows) = 0;
  virtual BOOL KESTROVA_TX_CALL TxSetScrollRange(INT bar, LONG min_pos, INT max_pos, BOOL redraw) = 0;
  virtual BOOL KESTROVA_TX_CALL TxSetScrollPos(INT bar, INT pos, BOOL redraw) = 0;
  virtual void KESTROVA_TX_CALL TxInvalidateRect(LPCRECT rect, BOOL mode) = 0;
  virtual void KESTROVA_TX_CALL TxViewChange(BOOL update) = 0;
  // The engine owns no caret of its own; it asks the host to make, show and move one instead.
  virtual BOOL KESTROVA_TX_CALL TxCreateCaret(HBITMAP bitmap, INT width, INT height) = 0;
  virtual BOOL KESTROVA_TX_CALL TxShowCaret(BOOL show) = 0;
  virtual BOOL KESTROVA_TX_CALL TxSetCaretPos(INT x, INT y) = 0;
  virtual BOOL KESTROVA_TX_CALL TxSetTimer(UINT id, UINT timeout) = 0;
  virtual void KESTROVA_TX_CALL TxKillTimer(UINT id) = 0;
  virtual void KESTROVA_TX_CALL TxScrollWindowEx(INT dx, INT dy, LPCRECT scroll, LPCRECT clip,
                                                 HRGN update_region, LPRECT update, UINT flags) = 0;
  virtual void KESTROVA_TX_CALL TxSetCapture(BOOL capture) = 0;
  virtual void KESTROVA_TX_CALL TxSetFocus() = 0;
  virtual void KESTROVA_TX_CALL TxSetCursor(HCURSOR cursor, BOOL text) = 0;
  virtual BOOL KESTROVA_TX_CALL TxScreenToClient(LPPOINT point) = 0;
  virtual BOOL KESTROVA_TX_CALL TxClientToScreen(LPPOINT point) = 0;
  // The state TxActivate returns through old_state is the value later handed to TxDeactivate to
  // restore it.
  virtual HRESULT KESTROVA_TX_CALL TxActivate(LONG* old_state) = 0;
  virtual HRESULT KESTROVA_TX_CALL TxDeactivate(LONG new_state) = 0;
  virtual HRESULT KESTROVA_TX_CALL TxGetClientRect(LPRECT rect) = 0;
  virtual HRESULT KESTROVA_TX_CALL TxGetViewInset(LPRECT inset) = 0;
  // Both hand back a pointer to a format struct the host keeps, not a filled-in copy.
  virtual HRESULT KESTROVA_TX_CALL TxGetCharFormat(const CHARFORMATW** format) = 0;
  virtual HRESULT KESTROVA_TX_CALL TxGetParaFormat(const PARAFORMAT** format) = 0;
  virtual COLORREF KESTROVA_TX_CALL TxGetSysColor(int index) = 0;
  virtual HRESULT KESTROVA_TX_CALL TxGetBackStyle(LONG* style) = 0;
  virtual HRESULT KESTROVA_TX_CALL TxGetMaxLength(DWORD* length) = 0;
  virtual HRESULT KESTROVA_TX_CALL TxGetScrollBars(DWORD* bars) = 0;
  virtual HRESULT KESTROVA_TX_CALL TxGetPasswordChar(WCHAR* ch) = 0;
  virtual HRESULT KESTROVA_TX_CALL TxGetAcceleratorPos(LONG* pos) = 0;
  virtual HRESULT KESTROVA_TX_CALL TxGetExtent(LPSIZEL extent) = 0;
  virtual HRESULT KESTROVA_TX_CALL OnTxCharFormatChange(const CHARFORMATW* format) = 0;
  virtual HRESULT KESTROVA_TX_CALL OnTxParaFormatChange(const PARAFORMAT* format) = 0;
  // Only the bits inside mask are meaningful in the answer.
  virtual HRESULT KESTROVA_TX_CALL TxGetPropertyBits(DWORD mask, DWORD* bits) = 0;
  virtual HRESULT KESTROVA_TX_CALL TxNotify(DWORD code, void* data) = 0;
  virtual HIMC KESTROVA_TX_CALL TxImmGetContext() = 0;
  virtual void KESTROVA_TX_CALL TxImmReleaseContext(HIMC context) = 0;
  virtual HRESULT KESTROVA_TX_CALL TxGetSelectionBarWidth(LONG* width) = 0;
};

// The engine's side, called by the host; its slots are fixed in the same way as the host's.
class TextServicesInterface : public IUnknown {
 public:
  // The message's own result comes back in *result; the HRESULT only says whether the engine
  // processed it.
  virtual HRESULT KESTROVA_TX_CALL TxSendMessage(UINT msg, WPARAM wparam, LPARAM lparam,
                                                 LRESULT* result) = 0;
  // Paints the text into draw within bounds; go_on, when given, is polled with go_on_data and can
  // end the drawing early.
  virtual HRESULT KESTROVA_TX_CALL TxDraw(DWORD aspect, LONG index, void* aspect_info,
                                          void* target_device, HDC draw, HDC target,
                                          const RECTL* bounds, const RECTL* meta_bounds,
                                          LPRECT update, BOOL(CALLBACK* go_on)(DWORD),
                                          DWORD go_on_data, LONG view_id) = 0;
  // min, max, pos and page give the host what it needs to size and place its own scroll bars.
  virtual HRESULT KESTROVA_TX_CALL TxGetHScroll(LONG* min, LONG* max, LONG* pos, LONG* page,
                                                BOOL* enabled) = 0;
  virtual HRESULT KESTROVA_TX_CALL TxGetVScroll(LONG* min, LONG* max, LONG* pos, LONG* page,
                                                BOOL* enabled) = 0;
  virtual HRESULT KESTROVA_TX_CALL OnTxSetCursor(DWORD aspect, LONG index, void* aspect_info,
                                                 void* target_device, HDC draw, HDC target,
                                                 LPCRECT client, INT x, INT y) = 0;
  virtual HRESULT KESTROVA_TX_CALL TxQueryHitPoint(DWORD aspect, LONG index, void* aspect_info,
                                                   void* target_device, HDC draw, HDC target,
                                                   LPCRECT client, INT x, INT y, DWORD* hit) = 0;
  virtual HRESULT KESTROVA_TX_CALL OnTxInPlaceActivate(LPCRECT client) = 0;
  virtual HRESULT KESTROVA_TX_CALL OnTxInPlaceDeactivate() = 0;
  virtual HRESULT KESTROVA_TX_CALL OnTxUIActivate() = 0;
  virtual HRESULT KESTROVA_TX_CALL OnTxUIDeactivate() = 0;
  // The BSTR belongs to the caller, who frees it with SysFreeString.
  virtual HRESULT KESTROVA_TX_CALL TxGetText(BSTR* text) = 0;
  virtual HRESULT KESTROVA_TX_CALL TxSetText(LPCWSTR text) = 0;
  virtual HRESULT KESTROVA_TX_CALL TxGetCurTargetX(LONG* x) = 0;
  virtual HRESULT KESTROVA_TX_CALL TxGetBaseLinePos(LONG* pos) = 0;
  // *width and *height are written with the size found for the given mode.
  virtual HRESULT KESTROVA_TX_CALL TxGetNaturalSize(DWORD aspect, HDC draw, HDC target,
                                                    void* target_device, DWORD mode,
                                                    const SIZEL* extent, LONG* width,
                                                    LONG* height) = 0;
  virtual HRESULT KESTROVA_TX_CALL TxGetDropTarget(void** target) = 0;
  // mask names the bits being changed and bits holds their new values: turning password display
  // off sends mask kTxtBitUsePassword with bits 0.
  virtual HRESULT KESTROVA_TX_CALL OnTxPropertyBitsChange(DWORD mask, DWORD bits) = 0;
  virtual HRESULT KESTROVA_TX_CALL TxGetCachedSize(DWORD* width, DWORD* height) = 0;
};

}  // namespace ui

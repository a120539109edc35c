#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ui/control/button.h"
#include "ui/control/label.h"
#include "ui/control/rich_edit.h"
#include "ui/core/event.h"
#include "ui/core/window_impl_base.h"

enum MsgBoxRet {
  kMsgBoxYes = 0,
  kMsgBoxNo = 1,  // also the close button and any other way of closing the box
};

using MsgBoxCallback = std::function<void(MsgBoxRet)>;

// The installer's own skinned question box: a title, a text and up to two buttons over a
// disabled owner. Show returns at once; the answer reaches the callback later, in a task of the
// UI thread, exactly once however the box is closed.
class MsgBox : public ui::WindowImplBase {
 public:
  // Each *_is_id flag says that the text is a key of the language strings. A box whose window
  // cannot be created shows nothing and never calls back.
  static void Show(HWND owner, const MsgBoxCallback& callback, const std::wstring& content,
                   bool content_is_id, const std::wstring& title, bool title_is_id,
                   const std::wstring& yes_text, bool yes_is_id, const std::wstring& no_text,
                   bool no_is_id);

  std::wstring WindowClassName() const override { return L"MsgBox"; }
  UINT WindowClassStyle() const override { return CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS; }
  void Close(UINT result = IDOK) override;
  void OnWindowInit() override;
  LRESULT OnCloseMessage(UINT message, WPARAM wparam, LPARAM lparam, bool* handled) override;
  std::wstring SkinFolder() override { return L"msgbox"; }
  std::wstring SkinFile() override { return L"msgbox.xml"; }

  bool OnClicked(ui::EventArgs* args);
  void EndMsgBox(MsgBoxRet result);

 private:
  MsgBox() = default;
  ~MsgBox() override = default;

  void SetTexts(const std::wstring& content, bool content_is_id, const std::wstring& title,
                bool title_is_id, const std::wstring& yes_text, bool yes_is_id,
                const std::wstring& no_text, bool no_is_id);
  void FitContentHeight();

  ui::Label* title_ = nullptr;
  ui::RichEdit* content_ = nullptr;
  ui::Button* btn_yes_ = nullptr;
  ui::Button* btn_no_ = nullptr;
  MsgBoxCallback callback_;
  bool answered_ = false;
};

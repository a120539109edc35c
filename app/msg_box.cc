#include "app/msg_box.h"

#include "base/thread_registry.h"
#include "report/thread_ids.h"
#include "ui/box/box.h"
#include "ui/control/button.h"
#include "ui/control/label.h"
#include "ui/control/rich_edit.h"
#include "ui/core/lang_manager.h"

namespace {

constexpr DWORD kBoxStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;

std::wstring Resolve(const std::wstring& text, bool is_id) {
  return is_id ? ui::LangManager::GetInstance()->GetStringViaID(text) : text;
}

}  // namespace

void MsgBox::Show(HWND owner, const MsgBoxCallback& callback, const std::wstring& content,
                  bool content_is_id, const std::wstring& title, bool title_is_id,
                  const std::wstring& yes_text, bool yes_is_id, const std::wstring& no_text,
                  bool no_is_id) {
  auto* box = new MsgBox();
  // A window that fails to build its content deletes its object when the handle goes away.
  if (box->Create(owner, L"", kBoxStyle, 0) == nullptr) return;
  box->SetTexts(content, content_is_id, title, title_is_id, yes_text, yes_is_id, no_text,
                no_is_id);
  box->callback_ = callback;
  // Modal without a nested loop: the owner takes no input until the box closes.
  ::EnableWindow(owner, FALSE);
  box->CenterOnOwner();
  box->ShowWindow(true, true);
}

void MsgBox::SetTexts(const std::wstring& content, bool content_is_id, const std::wstring& title,
                      bool title_is_id, const std::wstring& yes_text, bool yes_is_id,
                      const std::wstring& no_text, bool no_is_id) {
  if (title_ != nullptr) title_->SetText(Resolve(title, title_is_id));
  if (content_ != nullptr) {
    content_->SetText(Resolve(content, content_is_id));
    FitContentHeight();
  }
  std::wstring yes = Resolve(yes_text, yes_is_id);
  std::wstring no = Resolve(no_text, no_is_id);
  if (btn_yes_ != nullptr) {
    btn_yes_->SetVisible(!yes.empty());
    if (!yes.empty()) {
      btn_yes_->SetText(yes);
      btn_yes_->SetFocus();
    }
  }
  if (btn_no_ != nullptr) {
    btn_no_->SetVisible(!no.empty());
    if (!no.empty()) {
      btn_no_->SetText(no);
      if (yes.empty()) btn_no_->SetFocus();
    }
  }
}

// The text is never scrolled: the content takes the height its text needs at its fixed width,
// and the box grows or shrinks with it.
void MsgBox::FitContentHeight() {
  int height = content_->GetNaturalHeight(content_->GetFixedWidth());
  if (height <= 0 || height == content_->GetFixedHeight()) return;
  content_->SetFixedHeight(height, true, false);
  ResizeToContent();
}

void MsgBox::OnWindowInit() {
  if (auto* root = dynamic_cast<ui::Box*>(GetRoot())) {
    root->AttachBubbledEvent(ui::kEventClick,
                             BindWeak([this](ui::EventArgs* args) { return OnClicked(args); }));
  }
  title_ = dynamic_cast<ui::Label*>(FindControl(std::wstring(L"title")));
  content_ = dynamic_cast<ui::RichEdit*>(FindControl(std::wstring(L"content")));
  btn_yes_ = dynamic_cast<ui::Button*>(FindControl(std::wstring(L"btn_yes")));
  btn_no_ = dynamic_cast<ui::Button*>(FindControl(std::wstring(L"btn_no")));
}

bool MsgBox::OnClicked(ui::EventArgs* args) {
  const std::wstring name = args->sender != nullptr ? args->sender->GetName() : std::wstring();
  if (name == L"btn_yes") {
    EndMsgBox(kMsgBoxYes);
  } else if (name == L"btn_no" || name == L"closebtn") {
    EndMsgBox(kMsgBoxNo);
  }
  return true;
}

void MsgBox::EndMsgBox(MsgBoxRet result) {
  if (answered_) return;
  answered_ = true;
  Close(0);
  if (callback_) {
    MsgBoxCallback callback = callback_;
    nbase::ThreadRegistry::PostTask(kThreadUi, [callback, result] { callback(result); });
  }
}

void MsgBox::Close(UINT result) {
  HWND owner = hwnd_ != nullptr ? ::GetWindow(hwnd_, GW_OWNER) : nullptr;
  if (owner != nullptr) {
    ::EnableWindow(owner, TRUE);
    ::SetFocus(owner);
  }
  ui::WindowImplBase::Close(result);
}

// Alt+F4, the system menu or the task bar close the box without a click: that counts as the
// close button, so the owner comes back and the caller still hears an answer.
LRESULT MsgBox::OnCloseMessage(UINT, WPARAM, LPARAM, bool* handled) {
  if (answered_) return Unhandled(handled);  // the fade is over: let the window go
  EndMsgBox(kMsgBoxNo);
  *handled = true;
  return 0;
}

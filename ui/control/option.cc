// Options: check boxes of which one per group is selected. The window keeps the groups.

#include "ui/control/option.h"

#include <memory>
#include <vector>

#include "ui/core/window.h"

namespace ui {

namespace {

// A group may mix leaf options and option boxes.
void UnselectOption(Control* control, bool trigger_event) {
  if (auto* option = dynamic_cast<OptionTemplate<Control>*>(control)) {
    option->Selected(false, trigger_event);
  } else if (auto* option_box = dynamic_cast<OptionTemplate<Box>*>(control)) {
    option_box->Selected(false, trigger_event);
  }
}

}  // namespace

template <typename T>
void OptionTemplate<T>::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"group") {
    SetGroup(value);
    return;
  }
  CheckBoxTemplate<T>::SetAttribute(name, value);
}

template <typename T>
OptionTemplate<T>::~OptionTemplate() {
  // The window's group map must not keep a pointer to a deleted option.
  if (this->window_ && !group_.empty()) this->window_->LeaveGroup(group_, this);
}

template <typename T>
void OptionTemplate<T>::SetWindow(Window* window, Box* parent, bool init) {
  Window* old_window = this->window_;
  if (old_window && old_window != window && !group_.empty()) {
    old_window->LeaveGroup(group_, this);
  }
  CheckBoxTemplate<T>::SetWindow(window, parent, init);
  if (window && !group_.empty()) window->JoinGroup(group_, this);
}

template <typename T>
void OptionTemplate<T>::SetGroup(const std::wstring& name) {
  if (name == group_) return;
  if (this->window_ && !group_.empty()) this->window_->LeaveGroup(group_, this);
  group_ = name;
  if (this->window_ && !group_.empty()) this->window_->JoinGroup(group_, this);
  Selected(this->selected_, true);
}

template <typename T>
void OptionTemplate<T>::Selected(bool selected, bool trigger_event) {
  this->selected_ = selected;
  if (this->window_) {
    if (selected && !group_.empty()) {
      // A copy: unselecting may run handlers that change the group.
      std::vector<Control*> members = this->window_->GroupMembers(group_);
      for (Control* member : members) {
        if (member != this) UnselectOption(member, trigger_event);
      }
    }
    std::weak_ptr<nbase::WeakFlag> alive = this->WeakFlagRef();
    this->SendEvent(selected ? kEventSelect : kEventUnSelect, 0, 0, 0,
                    this->window_->GetLastMousePos());
    if (alive.expired()) return;
  }
  this->Invalidate();
}

template <typename T>
void OptionTemplate<T>::Activate() {
  if (!this->IsActivatable()) return;
  std::weak_ptr<nbase::WeakFlag> alive = this->WeakFlagRef();
  // The click goes out even when the option is already selected, so a page can react to a
  // repeated choice.
  ButtonTemplate<T>::Activate();
  if (alive.expired()) return;
  Selected(true, true);
}

template class OptionTemplate<Control>;
template class OptionTemplate<Box>;

}  // namespace ui

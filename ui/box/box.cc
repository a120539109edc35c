#include "ui/box/box.h"

#include <algorithm>

#include "ui/core/window.h"

namespace ui {

Box::Box(Layout* layout) : layout_(layout != nullptr ? layout : new Layout) {
  layout_->SetOwner(this);
}

Box::~Box() {
  if (!auto_destroy_) return;
  for (Control* child : items_) delete child;
}

void Box::SetWindow(Window* window, Box* parent, bool init) {
  for (Control* child : items_) child->SetWindow(window, this, init);
  Control::SetWindow(window, parent, init);
}

void Box::SetAttribute(const std::wstring& name, const std::wstring& value) {
  // The layout's attributes come first: a box is configured mostly through them.
  if (layout_->SetAttribute(name, value)) return;
  if (name == L"mousechild") {
    SetMouseChildEnabled(value == L"true");
  } else {
    Control::SetAttribute(name, value);
  }
}

void Box::SetPos(RECT rect) {
  Control::SetPos(rect);
  if (items_.empty()) return;
  layout_->ArrangeChild(items_, GetPaddingPos());
}

RECT Box::GetPaddingPos() const {
  RECT padding = layout_->GetPadding();
  RECT pos = GetPos();
  return RECT{pos.left + padding.left, pos.top + padding.top, pos.right - padding.right,
              pos.bottom - padding.bottom};
}

SIZE Box::EstimateSize(SIZE available) {
  SIZE size = {GetFixedWidth(), GetFixedHeight()};
  if (size.cx != kDimensionAuto && size.cy != kDimensionAuto) return size;
  if (!IsReEstimateSize()) return estimate_size_;

  RECT padding = layout_->GetPadding();
  available.cx -= padding.left + padding.right;
  available.cy -= padding.top + padding.bottom;
  SIZE needed = layout_->AjustSizeByChild(items_, available);
  if (size.cx == kDimensionAuto) size.cx = needed.cx;
  if (size.cy == kDimensionAuto) size.cy = needed.cy;

  // An auto-sized child that has not settled yet (an image still to load) would make this
  // estimate wrong: keep it stale so the next pass asks again.
  bool stale = false;
  for (Control* child : items_) {
    if (!child->IsVisible()) continue;
    bool auto_sized = child->GetFixedWidth() == kDimensionAuto ||
                      child->GetFixedHeight() == kDimensionAuto;
    if (auto_sized && child->IsReEstimateSize()) {
      stale = true;
      break;
    }
  }
  SetReEstimateSize(stale);
  estimate_size_ = size;
  return size;
}

void Box::PaintChild(IRenderContext* context, const RECT& dirty) {
  RECT overlap;
  RECT pos = GetPos();
  if (!::IntersectRect(&overlap, &dirty, &pos)) return;
  // In order: later children paint over earlier ones.
  for (Control* child : items_) {
    if (child->IsVisible()) child->AlphaPaint(context, dirty);
  }
}

void Box::SetVisible(bool visible) {
  Control::SetVisible(visible);
  for (Control* child : items_) child->SetInternVisible(IsVisible());
}

void Box::SetInternVisible(bool visible) {
  Control::SetInternVisible(visible);
  for (Control* child : items_) child->SetInternVisible(IsVisible());
}

void Box::SetEnabled(bool enabled) {
  Control::SetEnabled(enabled);
  for (Control* child : items_) child->SetEnabled(enabled);
}

void Box::ClearImageCache() {
  Control::ClearImageCache();
  for (Control* child : items_) child->ClearImageCache();
}

Control* Box::FindControl(const FindControlPredicate& predicate, void* data, UINT flags,
                          POINT scroll_pos) {
  if ((flags & kFindVisible) != 0 && !IsVisible()) return nullptr;
  if ((flags & kFindEnabled) != 0 && !IsEnabled()) return nullptr;
  const bool hit_test = (flags & kFindHitTest) != 0;
  RECT pos = GetPos();
  if (hit_test) {
    if (!::PtInRect(&pos, *static_cast<POINT*>(data))) return nullptr;
    // Children that take no mouse input are part of the box for hit tests.
    if (!mouse_child_enabled_) return Control::FindControl(predicate, data, flags, scroll_pos);
  }
  if ((flags & kFindMe) != 0) {
    if (Control* found = Control::FindControl(predicate, data, flags, scroll_pos)) return found;
  }

  // A child that lies in the padding (scrolled out of the content area) is not hit there;
  // floating children may cover the padding on purpose.
  RECT content = GetPaddingPos();
  auto try_child = [&](Control* child) -> Control* {
    Control* found = child->FindControl(predicate, data, flags, scroll_pos);
    if (found == nullptr) return nullptr;
    if (hit_test && !found->IsFloat() && !::PtInRect(&content, *static_cast<POINT*>(data))) {
      return nullptr;
    }
    return found;
  };
  if ((flags & kFindTopFirst) != 0) {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
      if (Control* found = try_child(*it)) return found;
    }
  } else {
    for (Control* child : items_) {
      if (Control* found = try_child(child)) return found;
    }
  }
  if ((flags & kFindMe) == 0) return Control::FindControl(predicate, data, flags, scroll_pos);
  return nullptr;
}

void Box::HandleMessageTemplate(EventArgs& args) {
  if (IsRawEvent(args.type)) {
    HandleMessage(args);
    return;
  }
  // Any handler may delete this box; once the flag is gone nothing here touches it again.
  std::weak_ptr<nbase::WeakFlag> alive = WeakFlagRef();
  bool go_on = true;

  // Run one map's list for the kind, then its kEventAll list; each list present replaces go_on.
  // Returns false when the box was deleted meanwhile.
  auto run = [&](const EventMap& map, bool* result) {
    if (map.count(args.type) != 0) {
      *result = RunEventHandlers(map, args.type, &args);
      if (alive.expired()) return false;
    }
    if (map.count(kEventAll) != 0) {
      *result = RunEventHandlers(map, kEventAll, &args);
      if (alive.expired()) return false;
    }
    return true;
  };

  // Step 1: the box's own handlers, when the event is about the box. A false result skips the
  // markup handlers, but the handlers watching descendants still get their say below.
  if (args.sender == this) {
    if (!run(on_event_, &go_on)) return;
    if (go_on && !run(on_xml_event_, &go_on)) return;
  }

  // Step 2: handlers of bubbled events (the only ones for an event about a descendant).
  if (!run(on_bubbled_event_, &go_on)) return;
  if (go_on && !run(on_xml_bubbled_event_, &go_on)) return;

  // Step 3: default processing, which bubbles the event on to the parent.
  if (go_on) HandleMessage(args);
}

void Box::AttachBubbledEvent(EventType type, const EventHandler& handler) {
  AddEventHandler(&on_bubbled_event_, type, handler);
}

void Box::AttachXmlBubbledEvent(EventType type, const EventHandler& handler) {
  AddEventHandler(&on_xml_bubbled_event_, type, handler);
}

int Box::FindSelectable(int index, bool forward) const {
  if (items_.empty()) return -1;
  int count = static_cast<int>(items_.size());
  index = std::min<int>(std::max<int>(index, 0), count - 1);
  for (int i = index; i >= 0 && i < count; i += forward ? 1 : -1) {
    if (items_[i]->IsVisible() && items_[i]->IsEnabled()) return i;
  }
  // Nothing in that direction: look the other way from the start point.
  for (int i = index; i >= 0 && i < count; i += forward ? -1 : 1) {
    if (items_[i]->IsVisible() && items_[i]->IsEnabled()) return i;
  }
  return -1;
}

Control* Box::GetItemAt(size_t index) const {
  return index < items_.size() ? items_[index] : nullptr;
}

int Box::GetItemIndex(Control* control) const {
  auto it = std::find(items_.begin(), items_.end(), control);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

bool Box::SetItemIndex(Control* control, size_t index) {
  int current = GetItemIndex(control);
  if (current < 0 || index >= items_.size()) return false;
  items_.erase(items_.begin() + current);
  items_.insert(items_.begin() + index, control);
  ArrangeAncestor();
  return true;
}

bool Box::Add(Control* control) { return AddAt(control, items_.size()); }

bool Box::AddAt(Control* control, size_t index) {
  if (control == nullptr || index > items_.size()) return false;
  control->SetWindow(window_, this, true);
  if (window_ != nullptr) window_->AttachSubtree(control, this);
  if (IsVisible()) {
    ArrangeAncestor();
  } else {
    // A child of a hidden box is hidden with it until the box shows again.
    control->SetInternVisible(false);
  }
  items_.insert(items_.begin() + index, control);
  return true;
}

bool Box::Remove(Control* control) {
  int index = GetItemIndex(control);
  if (index < 0) return false;
  return RemoveAt(static_cast<size_t>(index));
}

void Box::DestroyChild(Control* control) {
  // The window must not keep pointing at a removed control (hover, focus, capture, name),
  // whether it is deleted now or later.
  if (window_ != nullptr) {
    control->FindControl(
        [this](Control* found, void*) -> Control* {
          window_->ForgetControl(found);
          return nullptr;  // visit the whole subtree
        },
        nullptr, kFindAll);
  }
  if (!auto_destroy_) return;
  // The child may be the sender of the event being dispatched: let the window delete it later.
  if (delay_destroy_ && window_ != nullptr) {
    window_->AddDelayedCleanup(control);
  } else {
    delete control;
  }
}

bool Box::RemoveAt(size_t index) {
  if (index >= items_.size()) return false;
  Control* control = items_[index];
  ArrangeAncestor();
  items_.erase(items_.begin() + index);
  DestroyChild(control);
  return true;
}

void Box::RemoveAll() {
  std::vector<Control*> removed;
  removed.swap(items_);
  for (Control* child : removed) DestroyChild(child);
  ArrangeAncestor();
}

void Box::ReSetLayout(Layout* layout) {
  if (layout == nullptr || layout == layout_.get()) return;
  layout_.reset(layout);
  layout_->SetOwner(this);
  Arrange();
}

}  // namespace ui

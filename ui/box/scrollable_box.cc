/*
 * Implements a box that scrolls its children: they are laid out in the view rect shifted up and
 * left by the scroll position, and each bar's range is how far the content overflows the view.
 * SetPos drives layout: it arranges, fits the bars, rearranges when a bar appearing or going away
 * changed the room, places the bars and, with holdend, returns to the end. Every position change
 * goes through SetScrollPos, which clamps to the bars' ranges, rearranges, updates animated images
 * and raises kEventScrollChange; the bars reach it through their ScrollTo. Line scrolls can run on
 * an AnimationPlayer whose callback feeds SetScrollPosY, and painting and hit testing put the bars
 * over the content.
 */
#include "ui/box/scrollable_box.h"

#include <algorithm>

#include "ui/control/number_list.h"
#include "ui/core/dpi_manager.h"
#include "ui/core/window.h"
#include "ui/render/render_context.h"

namespace ui {

namespace {

// Line step in unscaled pixels, used when no vscrollunit or hscrollunit above 0 is set.
constexpr int kDefaultScrollUnit = 20;
// Animated images this far above or below the view keep playing, so they are already moving
// when a short scroll brings them in.
constexpr int kGifPlayMargin = 730;
// A smooth line scroll: quick start, long ease-out.
constexpr int kSmoothScrollMs = 200;
constexpr double kSmoothScrollSpeedDownRatio = 0.7;

// Thickness is the bar's fixed size across its track; a negative fixed size, such as stretch,
// counts as 10 DPI-scaled pixels.
int BarThickness(const ScrollBar* bar) {
  int thickness = bar->IsHorizontal() ? bar->GetFixedHeight() : bar->GetFixedWidth();
  return thickness >= 0 ? thickness : DpiManager::GetInstance()->ScaleInt(10);
}

// A bar counts as shown only while its range is positive, that is, while the content overflows. An
// enabled bar with range 0 takes no room and is neither painted nor hit.
bool Shown(const ScrollBar* bar) { return bar != nullptr && bar->GetScrollRange() > 0; }

}  // namespace

ScrollableBox::ScrollableBox(Layout* layout) : Box(layout) {}

ScrollableBox::~ScrollableBox() = default;

// vscrollbar and hscrollbar leave the other bar as it is. The style attributes first create their
// bar if needed, so it exists when ApplyAttributeList runs. Scroll units are DPI-scaled here; the
// padding is scaled in SetScrollBarPadding.
void ScrollableBox::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"vscrollbar") {
    EnableScrollBar(value == L"true", horizontal_bar_ != nullptr);
  } else if (name == L"hscrollbar") {
    EnableScrollBar(vertical_bar_ != nullptr, value == L"true");
  } else if (name == L"vscrollbarstyle") {
    EnableScrollBar(true, horizontal_bar_ != nullptr);
    vertical_bar_->ApplyAttributeList(value);
  } else if (name == L"hscrollbarstyle") {
    EnableScrollBar(vertical_bar_ != nullptr, true);
    horizontal_bar_->ApplyAttributeList(value);
  } else if (name == L"scrollbarpadding") {
    SetScrollBarPadding(ReadRect(value));
  } else if (name == L"vscrollunit") {
    SetVerScrollUnit(DpiManager::GetInstance()->ScaleInt(ReadInt(value)));
  } else if (name == L"hscrollunit") {
    SetHorScrollUnit(DpiManager::GetInstance()->ScaleInt(ReadInt(value)));
  } else if (name == L"scrollbarfloat") {
    SetScrollBarFloat(value == L"true");
  } else if (name == L"defaultdisplayscrollbar") {
    SetDefaultDisplayScrollBar(value == L"true");
  } else if (name == L"holdend") {
    SetHoldEnd(value == L"true");
  } else {
    Box::SetAttribute(name, value);
  }
}

// The bar gets its orientation and this box as owner before joining the window, so its clicks
// route through ScrollTo to this box. It starts hidden when the box is hidden.
ScrollBar* ScrollableBox::CreateBar(bool horizontal) {
  auto* bar = new ScrollBar;
  bar->SetHorizontal(horizontal);
  bar->SetOwner(this);
  bar->SetWindow(window_, this, window_ != nullptr);
  if (!IsVisible()) bar->SetInternVisible(false);
  return bar;
}

// A bar is rebuilt only when its wanted presence differs from what exists, so a bar that stays
// keeps its position, range and style. Any change rearranges, because bars take room from the
// view.
void ScrollableBox::EnableScrollBar(bool vertical, bool horizontal) {
  bool changed = false;
  if (vertical != (vertical_bar_ != nullptr)) {
    vertical_bar_.reset(vertical ? CreateBar(false) : nullptr);
    changed = true;
  }
  if (horizontal != (horizontal_bar_ != nullptr)) {
    horizontal_bar_.reset(horizontal ? CreateBar(true) : nullptr);
    changed = true;
  }
  if (changed) Arrange();
}

// The bars join the same window with this box as their parent before Box handles the rest.
void ScrollableBox::SetWindow(Window* window, Box* parent, bool init) {
  if (vertical_bar_) vertical_bar_->SetWindow(window, this, init);
  if (horizontal_bar_) horizontal_bar_->SetWindow(window, this, init);
  Box::SetWindow(window, parent, init);
}

// Floating bars change the view rect, so the content is arranged again.
void ScrollableBox::SetScrollBarFloat(bool is_float) {
  if (is_float == scrollbar_float_) return;
  scrollbar_float_ = is_float;
  Arrange();
}

void ScrollableBox::SetScrollBarPadding(RECT padding) {
  DpiManager::GetInstance()->ScaleRect(&padding);
  scrollbar_padding_ = padding;
  Arrange();
}

// Example: a padding rect 200 wide with a shown 10-pixel vertical bar gives a view 190 wide; a
// floating bar, or one with range 0, leaves it at 200.
RECT ScrollableBox::GetViewRect() const {
  RECT view = GetPaddingPos();
  // Floating bars are drawn over the content and leave it its full size.
  if (!scrollbar_float_) {
    if (Shown(vertical_bar_.get())) view.right -= BarThickness(vertical_bar_.get());
    if (Shown(horizontal_bar_.get())) view.bottom -= BarThickness(horizontal_bar_.get());
  }
  return view;
}

// Shifting the view by minus the scroll position places content above and left of the visible
// area: with cy 50 and view top 0, the first child starts at -50. With no children the needed size
// is 0, so FitBar takes the bars' ranges away.
SIZE ScrollableBox::ArrangeContent() {
  if (items_.empty()) return SIZE{0, 0};
  RECT view = GetViewRect();
  SIZE pos = GetScrollPos();
  ::OffsetRect(&view, -pos.cx, -pos.cy);
  return layout_->ArrangeChild(items_, view);
}

// Example: needed 500 and visible 200 give range 300. A bar already shown keeps its position,
// which SetScrollRange clamps if the range shrank. When the content fits, range and position both
// become 0. A null bar never changes.
bool ScrollableBox::FitBar(ScrollBar* bar, int needed, int visible) {
  if (bar == nullptr) return false;
  bool was_shown = bar->GetScrollRange() > 0;
  if (needed > visible) {
    // A bar that appears starts at the top; one already shown keeps its place within the range.
    if (!was_shown) bar->SetScrollPos(0);
    bar->SetScrollRange(needed - visible);
    return !was_shown;
  }
  bar->SetScrollRange(0);
  bar->SetScrollPos(0);
  return was_shown;
}

void ScrollableBox::SetPos(RECT rect) {
  // Pass 1: a view kept at the end follows the end when the content grows.
  bool at_end = hold_end_ && IsAtEnd();
  Control::SetPos(rect);

  // Pass 2: arrange with the bars as they are; a bar appearing or going away changes the room
  // of the content, so the content is arranged once more.
  SIZE arranged_at = GetScrollPos();
  SIZE needed = ArrangeContent();
  RECT view = GetViewRect();
  bool vertical_changed = FitBar(vertical_bar_.get(), needed.cy, view.bottom - view.top);
  bool horizontal_changed = FitBar(horizontal_bar_.get(), needed.cx, view.right - view.left);
  // Only bars still shown are refit with the new view size; whether a bar appears at all is
  // decided by the first fit.
  if (vertical_changed || horizontal_changed) {
    arranged_at = GetScrollPos();
    needed = ArrangeContent();
    view = GetViewRect();
    if (Shown(vertical_bar_.get())) FitBar(vertical_bar_.get(), needed.cy, view.bottom - view.top);
    if (Shown(horizontal_bar_.get())) {
      FitBar(horizontal_bar_.get(), needed.cx, view.right - view.left);
    }
  }
  // A smaller range may have pulled the position back.
  SIZE now = GetScrollPos();
  // The content was last arranged at arranged_at, so a position clamped by a smaller range needs
  // one more arrangement at the new offset.
  if (now.cx != arranged_at.cx || now.cy != arranged_at.cy) ArrangeContent();

  // Pass 3: the bars along the right and bottom edges, inside their padding.
  PlaceBars();

  // Pass 4: back to the end the view was at.
  if (at_end) EndDown(false);
}

// Bars hug the right and bottom edges of the full control rect, inset by scrollbar_padding_. When
// both show, each stops short of the other's thickness so they do not overlap in the corner.
// Example: a 200-pixel square at the origin, no padding, both bars 10 thick: vertical x 190..200,
// y 0..190; horizontal x 0..190, y 190..200.
void ScrollableBox::PlaceBars() {
  RECT pos = GetPos();
  const RECT& pad = scrollbar_padding_;
  bool both = Shown(vertical_bar_.get()) && Shown(horizontal_bar_.get());
  if (Shown(vertical_bar_.get())) {
    int bottom = pos.bottom - pad.bottom - (both ? BarThickness(horizontal_bar_.get()) : 0);
    vertical_bar_->SetPos(RECT{pos.right - pad.right - BarThickness(vertical_bar_.get()),
                               pos.top + pad.top, pos.right - pad.right, bottom});
  }
  if (Shown(horizontal_bar_.get())) {
    int right = pos.right - pad.right - (both ? BarThickness(vertical_bar_.get()) : 0);
    horizontal_bar_->SetPos(RECT{pos.left + pad.left,
                                 pos.bottom - pad.bottom - BarThickness(horizontal_bar_.get()),
                                 right, pos.bottom - pad.bottom});
  }
}

// cx comes from the horizontal bar and cy from the vertical one; a missing bar reads as 0.
SIZE ScrollableBox::GetScrollPos() const {
  return SIZE{horizontal_bar_ ? horizontal_bar_->GetScrollPos() : 0,
              vertical_bar_ ? vertical_bar_->GetScrollPos() : 0};
}

SIZE ScrollableBox::GetScrollRange() const {
  return SIZE{horizontal_bar_ ? horizontal_bar_->GetScrollRange() : 0,
              vertical_bar_ ? vertical_bar_->GetScrollRange() : 0};
}

// Only the vertical axis counts. Without a shown vertical bar the box is never at the end, so
// holdend then has no effect.
bool ScrollableBox::IsAtEnd() const {
  return Shown(vertical_bar_.get()) &&
         vertical_bar_->GetScrollPos() == vertical_bar_->GetScrollRange();
}

// The vertical position is clamped here against range.cy; the horizontal one relies on the bar's
// own clamp. When neither position changes, nothing else happens, not even the event.
void ScrollableBox::SetScrollPos(SIZE pos) {
  SIZE old = GetScrollPos();
  SIZE range = GetScrollRange();
  // A request outside the range (the content shrank under a smooth scroll) ends the scroll.
  if ((pos.cy < 0 || pos.cy > range.cy) && scroll_animation_ && scroll_animation_->IsPlaying()) {
    scroll_animation_->Stop();
  }
  if (vertical_bar_) vertical_bar_->SetScrollPos(std::min<int>(std::max<int>(pos.cy, 0), range.cy));
  if (horizontal_bar_) horizontal_bar_->SetScrollPos(pos.cx);
  SIZE now = GetScrollPos();
  if (now.cx == old.cx && now.cy == old.cy) return;

  // The content is arranged at the new offset before images and repaint, and the event carries the
  // window's last mouse position, or (0,0) without a window.
  ArrangeContent();
  PlayGifsNearView();
  Invalidate();
  POINT mouse = window_ != nullptr ? window_->GetLastMousePos() : POINT{0, 0};
  SendEvent(kEventScrollChange, 0, 0, 0, mouse);
}

void ScrollableBox::SetScrollPosY(int y) { SetScrollPos(SIZE{GetScrollPos().cx, y}); }

void ScrollableBox::SetScrollPosX(int x) { SetScrollPos(SIZE{x, GetScrollPos().cy}); }

// Only the vertical extent is widened, by kGifPlayMargin each way. Direct children overlapping it
// play and all others stop; hidden and floating children are left as they are.
void ScrollableBox::PlayGifsNearView() {
  RECT near_view = GetViewRect();
  near_view.top -= kGifPlayMargin;
  near_view.bottom += kGifPlayMargin;
  for (Control* child : items_) {
    if (!child->IsVisible() || child->IsFloat()) continue;
    RECT overlap;
    RECT pos = child->GetPos();
    if (::IntersectRect(&overlap, &near_view, &pos)) {
      child->StartGifPlay();
    } else {
      child->StopGifPlay();
    }
  }
}

// A unit of 0 or less falls back to the default of 20, scaled for DPI.
int ScrollableBox::VerLineStep() const {
  return vscroll_unit_ > 0 ? vscroll_unit_ : DpiManager::GetInstance()->ScaleInt(kDefaultScrollUnit);
}

int ScrollableBox::HorLineStep() const {
  return hscroll_unit_ > 0 ? hscroll_unit_ : DpiManager::GetInstance()->ScaleInt(kDefaultScrollUnit);
}

// The player is created once, and its callback sends each frame through SetScrollPosY, so every
// frame is clamped, arranged and announced like any other scroll. animation_target_ is recorded
// even when nothing plays, so the next notch measures from it.
void ScrollableBox::ScrollAnimatedTo(int target) {
  int current = GetScrollPos().cy;
  if (!scroll_animation_) {
    scroll_animation_ = std::make_unique<AnimationPlayer>();
    scroll_animation_->SetCallback([this](int value) { SetScrollPosY(value); });
  }
  // The run starts where the view is now, never from where an earlier run left its player.
  scroll_animation_->Reset();
  animation_target_ = target;
  // A target equal to the current position plays nothing.
  if (target == current) return;
  scroll_animation_->SetStartValue(current);
  scroll_animation_->SetEndValue(target);
  scroll_animation_->SetTotalMillSeconds(kSmoothScrollMs);
  scroll_animation_->SetSpeedUpRatio(0);
  scroll_animation_->SetSpeedDownRatio(kSmoothScrollSpeedDownRatio);
  scroll_animation_->Start();
}

// A positive step smaller than the unit replaces it; -1 and any larger step use the full unit.
void ScrollableBox::LineUp(int step, bool animated) {
  int unit = VerLineStep();
  if (step > 0 && step < unit) unit = step;
  int current = GetScrollPos().cy;
  if (!animated) {
    SetScrollPosY(std::max(current - unit, 0));
    return;
  }
  // Another notch while a scroll up is running goes on from where that one was heading.
  bool pending = scroll_animation_ && scroll_animation_->IsPlaying() && animation_target_ < current;
  // Example: at 100, with a run heading to 60 and unit 20, a new notch aims for 40 rather than 80.
  // The target never goes below 0.
  ScrollAnimatedTo(std::max((pending ? animation_target_ : current) - unit, 0));
}

void ScrollableBox::LineDown(int step, bool animated) {
  int unit = VerLineStep();
  if (step > 0 && step < unit) unit = step;
  int current = GetScrollPos().cy;
  int range = GetScrollRange().cy;
  if (!animated) {
    SetScrollPosY(std::min(current + unit, range));
    return;
  }
  // Downward runs work the same way: a run already heading below continues from its target, capped
  // at the range.
  bool pending = scroll_animation_ && scroll_animation_->IsPlaying() && animation_target_ > current;
  ScrollAnimatedTo(std::min((pending ? animation_target_ : current) + unit, range));
}

// Horizontal line scrolls are never animated.
void ScrollableBox::LineLeft(int step) {
  int unit = HorLineStep();
  if (step > 0 && step < unit) unit = step;
  SetScrollPosX(std::max<int>(GetScrollPos().cx - unit, 0));
}

void ScrollableBox::LineRight(int step) {
  int unit = HorLineStep();
  if (step > 0 && step < unit) unit = step;
  SetScrollPosX(std::min<int>(GetScrollPos().cx + unit, GetScrollRange().cx));
}

// The lower bound is left to SetScrollPos's clamp, so PageUp near the top stops at 0.
void ScrollableBox::PageUp() {
  RECT view = GetViewRect();
  SetScrollPosY(GetScrollPos().cy - (view.bottom - view.top));
}

void ScrollableBox::PageDown() {
  RECT view = GetViewRect();
  SetScrollPosY(std::min<int>(GetScrollPos().cy + (view.bottom - view.top), GetScrollRange().cy));
}

void ScrollableBox::HomeUp() { SetScrollPosY(0); }

// SetPos calls this without animation, so with holdend the view is at the end as soon as layout
// finishes.
void ScrollableBox::EndDown(bool animated) {
  if (animated) {
    ScrollAnimatedTo(GetScrollRange().cy);
  } else {
    SetScrollPosY(GetScrollRange().cy);
  }
}

// Bars show always with defaultdisplayscrollbar, during a drag (so the thumb does not vanish when
// the pointer leaves), and otherwise while the window's hover control is this box or lies under
// it, found by walking up the parents.
bool ScrollableBox::BarsShown() const {
  if (default_display_scrollbar_) return true;
  if ((vertical_bar_ && vertical_bar_->IsDragging()) ||
      (horizontal_bar_ && horizontal_bar_->IsDragging())) {
    return true;
  }
  // Otherwise only while the pointer is over the box or something in it.
  if (window_ == nullptr) return false;
  for (Control* hover = window_->GetHoverControl(); hover != nullptr; hover = hover->GetParent()) {
    if (hover == this) return true;
  }
  return false;
}

// A dirty area outside the box is skipped. Children are clipped to the view so scrolled-out
// content stays out of the padding and the bars' room; the bars are painted afterwards, over the
// content, with the clip cleared.
void ScrollableBox::PaintChild(IRenderContext* context, const RECT& dirty) {
  RECT overlap;
  RECT pos = GetPos();
  if (!::IntersectRect(&overlap, &dirty, &pos)) return;
  // Content scrolled out of the view stays out of sight.
  context->SetClip(GetViewRect());
  Box::PaintChild(context, dirty);
  context->ClearClip();
  if (!BarsShown()) return;
  for (ScrollBar* bar : {vertical_bar_.get(), horizontal_bar_.get()}) {
    if (Shown(bar) && bar->IsVisible()) bar->AlphaPaint(context, dirty);
  }
}

Control* ScrollableBox::FindControl(const FindControlPredicate& predicate, void* data, UINT flags,
                                    POINT scroll_pos) {
  // The bars lie over the content: they are hit first.
  if ((flags & kFindHitTest) != 0 && IsVisible() && BarsShown()) {
    // For a hit test, data holds the POINT under test. A point on a shown bar goes to that bar
    // first; if the bar finds nothing, Box searches as usual.
    POINT point = *static_cast<POINT*>(data);
    for (ScrollBar* bar : {vertical_bar_.get(), horizontal_bar_.get()}) {
      RECT bar_pos = bar != nullptr ? bar->GetPos() : RECT{0, 0, 0, 0};
      if (!Shown(bar) || !::PtInRect(&bar_pos, point)) continue;
      if (Control* found = bar->FindControl(predicate, data, flags, scroll_pos)) return found;
    }
  }
  return Box::FindControl(predicate, data, flags, scroll_pos);
}

// The bars follow the box's resulting visibility, so hiding the box hides them too.
void ScrollableBox::SetVisible(bool visible) {
  Box::SetVisible(visible);
  for (ScrollBar* bar : {vertical_bar_.get(), horizontal_bar_.get()}) {
    if (bar != nullptr) bar->SetInternVisible(IsVisible());
  }
}

void ScrollableBox::SetInternVisible(bool visible) {
  Box::SetInternVisible(visible);
  for (ScrollBar* bar : {vertical_bar_.get(), horizontal_bar_.get()}) {
    if (bar != nullptr) bar->SetInternVisible(IsVisible());
  }
}

// The bars take the same enabled state, so a disabled box cannot be scrolled by dragging them.
void ScrollableBox::SetEnabled(bool enabled) {
  Box::SetEnabled(enabled);
  for (ScrollBar* bar : {vertical_bar_.get(), horizontal_bar_.get()}) {
    if (bar != nullptr) bar->SetEnabled(enabled);
  }
}

void ScrollableBox::ClearImageCache() {
  Box::ClearImageCache();
  for (ScrollBar* bar : {vertical_bar_.get(), horizontal_bar_.get()}) {
    if (bar != nullptr) bar->ClearImageCache();
  }
}

// The box takes the wheel only while its vertical bar is shown and it is enabled; otherwise the
// message goes to Box. Each notch is a LineUp or LineDown with the default step and animation, so
// several notches extend one smooth run through animation_target_. Example: wparam -240 makes 2
// LineDown calls.
void ScrollableBox::HandleMessage(EventArgs& args) {
  if (args.type == kEventMouseScrollWheel && Shown(vertical_bar_.get()) && IsEnabled()) {
    // The wheel over the box or anything in it scrolls the box, a line per notch; a
    // fine-grained wheel still moves at least a line.
    int notches = args.wparam / WHEEL_DELTA;
    if (notches == 0 && args.wparam != 0) notches = args.wparam > 0 ? 1 : -1;
    for (int i = 0; i < std::abs(notches); ++i) {
      if (notches > 0) {
        LineUp();
      } else {
        LineDown();
      }
    }
    return;
  }
  if ((args.type == kEventMouseEnter || args.type == kEventMouseLeave) &&
      !default_display_scrollbar_) {
    Invalidate();  // the bars show only while the pointer is inside
  }
  Box::HandleMessage(args);
}

}  // namespace ui

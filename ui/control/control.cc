/*
 * Implements the size bookkeeping of PlaceHolder and, on top of it, a control's sizing, states,
 * looks, tooltip and class handling. Size setters scale positive values for DPI, ignore unchanged
 * or invalid ones, then either relayout through ArrangeAncestor, which climbs while the element is
 * auto-sized and arranges the first ancestor that is not, or only mark the estimate stale.
 * EstimateSize answers fixed sizes at once and otherwise measures an image and the text, caching
 * the result until the stale flag is set again. Mouse handlers move the state between normal, hot
 * and pushed and end with Activate, which may destroy the control, so nothing follows that call.
 */
#include "ui/control/control.h"

#include "base/string_util.h"
#include "ui/box/box.h"
#include "ui/control/number_list.h"
#include "ui/core/attribute_string.h"
#include "ui/core/dpi_manager.h"
#include "ui/core/global_manager.h"
#include "ui/core/lang_manager.h"
#include "ui/core/window.h"
#include "ui/render/render_context.h"

namespace ui {

namespace {

// Converts a value given in unscaled units to pixels at the current DPI.
int Scale(int value) { return DpiManager::GetInstance()->ScaleInt(value); }

// A size is a non-negative pixel count or one of the two sentinel rules; the setters below drop
// any other negative value.
bool IsSizeRule(int value) { return value >= 0 || value == kDimensionStretch || value == kDimensionAuto; }

}  // namespace

// The animation manager drives the control through this adapter: AnimationTarget and Control
// share method names with different meanings (SetVisible, EstimateSize), so the control does
// not derive from it.
class ControlAnimationTarget : public AnimationTarget {
 public:
  // The control owns this adapter through animation_target_, so the raw pointer lives as long as
  // the adapter does.
  explicit ControlAnimationTarget(Control* control) : control_(control) {}

  int GetAlpha() const override { return control_->GetAlpha(); }
  void SetAlpha(int alpha) override { control_->SetAlpha(alpha); }
  int GetHotAlpha() const override { return control_->GetHotAlpha(); }
  void SetHotAlpha(int alpha) override { control_->SetHotAlpha(alpha); }
  int GetFixedWidth() const override { return control_->GetFixedWidth(); }
  // Animated sizes are pixels already.
  void SetFixedWidth(int width) override { control_->SetFixedWidth(width, true, false); }
  int GetFixedHeight() const override { return control_->GetFixedHeight(); }
  void SetFixedHeight(int height) override { control_->SetFixedHeight(height, true, false); }
  int GetRenderOffsetX() const override { return control_->GetRenderOffset().x; }
  void SetRenderOffsetX(int offset) override { control_->SetRenderOffsetX(offset); }
  int GetRenderOffsetY() const override { return control_->GetRenderOffset().y; }
  void SetRenderOffsetY(int offset) override { control_->SetRenderOffsetY(offset); }
  // Offers the manager's largest size, so the estimate is not bounded by the current layout.
  SIZE EstimateSize() override {
    return control_->EstimateSize(
        SIZE{AnimationManager::kMaxEstimate, AnimationManager::kMaxEstimate});
  }
  // Reads visible_ directly rather than IsVisible(), which SetVisible shows can differ from it.
  bool IsVisible() const override { return control_->visible_; }
  void SetVisible(bool visible) override { control_->SetVisible(visible); }

 private:
  Control* control_;
};

// --- PlaceHolder ---

void PlaceHolder::SetWindow(Window* window, Box* parent, bool init) {
  // Window and parent are stored before Init, so DoInit sees both; nothing is notified here.
  window_ = window;
  parent_ = parent;
  if (init) Init();
}

void PlaceHolder::Init() { DoInit(); }

// Reports the fixed sizes as stored, sentinels included, whatever room is offered.
SIZE PlaceHolder::EstimateSize(SIZE /*available*/) { return SIZE{cx_fixed_, cy_fixed_}; }

void PlaceHolder::SetPos(RECT rect) {
  // Only stores the rect and clears the flag that Arrange sets.
  rect_ = rect;
  is_arranged_ = false;
}

void PlaceHolder::ArrangeAncestor() {
  re_estimate_size_ = true;
  // An auto-sized element changes its parent's layout too; the walk stops at the first
  // ancestor whose own size does not follow its content.
  bool auto_sized = cx_fixed_ == kDimensionAuto || cy_fixed_ == kDimensionAuto;
  if (auto_sized && parent_) {
    // e.g. an auto-width label in an auto-height box in a fixed box: the walk passes the label and
    // the auto box and arranges the fixed box.
    static_cast<PlaceHolder*>(parent_)->ArrangeAncestor();
  } else {
    Arrange();
  }
}

void PlaceHolder::Arrange() {
  // Marks this element for rearrangement, drops its cached estimate, repaints its area and asks
  // the window for an update; without a window only the flags change.
  is_arranged_ = true;
  re_estimate_size_ = true;
  Invalidate();
  if (window_) window_->NeedUpdate();
}

void PlaceHolder::Invalidate() {
  // Only a visible element with a window repaints, over its current rect.
  if (window_ && IsVisible()) window_->Invalidate(GetPos());
}

void PlaceHolder::SetFixedWidth(int cx, bool arrange, bool need_dpi_scale) {
  // Only positive values are scaled, so zero and the stretch and auto sentinels are stored as
  // given.
  if (!IsSizeRule(cx)) return;
  if (need_dpi_scale && cx > 0) cx = Scale(cx);
  if (cx == cx_fixed_) return;
  cx_fixed_ = cx;
  // Passing false only marks the estimate stale, for callers already inside a layout pass such as
  // EstimateSize and the animation adapter.
  if (arrange) {
    ArrangeAncestor();
  } else {
    re_estimate_size_ = true;
  }
}

void PlaceHolder::SetFixedHeight(int cy, bool arrange, bool need_dpi_scale) {
  if (!IsSizeRule(cy)) return;
  if (need_dpi_scale && cy > 0) cy = Scale(cy);
  if (cy == cy_fixed_) return;
  cy_fixed_ = cy;
  if (arrange) {
    ArrangeAncestor();
  } else {
    re_estimate_size_ = true;
  }
}

// Minimums accept zero or positive values and are always scaled; the maximum setters below also
// accept the sentinels.
void PlaceHolder::SetMinWidth(int cx) {
  if (cx < 0) return;
  cx = Scale(cx);
  if (cx == cx_min_) return;
  cx_min_ = cx;
  ArrangeAncestor();
}

void PlaceHolder::SetMaxWidth(int cx) {
  if (!IsSizeRule(cx)) return;
  if (cx > 0) cx = Scale(cx);
  if (cx == cx_max_) return;
  cx_max_ = cx;
  ArrangeAncestor();
}

void PlaceHolder::SetMinHeight(int cy) {
  if (cy < 0) return;
  cy = Scale(cy);
  if (cy == cy_min_) return;
  cy_min_ = cy;
  ArrangeAncestor();
}

void PlaceHolder::SetMaxHeight(int cy) {
  if (!IsSizeRule(cy)) return;
  if (cy > 0) cy = Scale(cy);
  if (cy == cy_max_) return;
  cy_max_ = cy;
  ArrangeAncestor();
}

void PlaceHolder::SetFloat(bool is_float) {
  if (float_ == is_float) return;
  // Floating takes the element out of its parent's flow, so the parent must lay out again.
  float_ = is_float;
  ArrangeAncestor();
}

void PlaceHolder::SetUseCache(bool cache) {
  use_cache_ = cache;
  // Any cached drawing is marked stale whichever way the flag goes, then the control repaints.
  cache_dirty_ = true;
  Invalidate();
}

// --- Control: life and size ---

Control::Control()
    : animation_target_(std::make_unique<ControlAnimationTarget>(this)),
      gif_timer_flag_(std::make_unique<nbase::WeakCallbackFlag>()) {
  // The adapter already exists from the initializer list before the manager is pointed at it.
  animation_manager_.Init(animation_target_.get());
}

Control::~Control() {
  // Players first: a running fade must not call back into a half-destroyed control.
  animation_manager_.Clear();
  StopGifPlay();
  if (window_) window_->ForgetControl(this);
}

SIZE Control::EstimateSize(SIZE available) {
  // Fully fixed sizes, stretch included, return at once without touching the cache.
  if (cx_fixed_ != kDimensionAuto && cy_fixed_ != kDimensionAuto) {
    return SIZE{cx_fixed_, cy_fixed_};
  }
  // The cache is reused until ArrangeAncestor, Arrange or a size setter marks it stale; the
  // offered size is not compared, so a different available size alone does not remeasure.
  if (!re_estimate_size_) return estimate_size_;
  bool auto_width = cx_fixed_ == kDimensionAuto;
  bool auto_height = cy_fixed_ == kDimensionAuto;
  // Auto sides start at zero, fixed sides at their stored value.
  SIZE size = {auto_width ? 0 : cx_fixed_, auto_height ? 0 : cy_fixed_};
  Image* image = GetEstimateImage();
  if (image && image->attribute.HasDest()) {
    // A skin that places the image exactly has said how big the control is. The layout asking
    // is already using this answer, so no further relayout is requested.
    const RECT& dest = image->attribute.dest;
    // Afterwards both sides are fixed, so later calls return at the first check and the image is
    // not consulted again.
    SetFixedWidth(dest.right - dest.left, false, false);
    SetFixedHeight(dest.bottom - dest.top, false, false);
    return SIZE{cx_fixed_, cy_fixed_};
  }
  // The image's own size counts only for auto sides and only if it loads; e.g. an auto width with
  // a narrow image and wider text takes the text width.
  if (image && LoadImage(*image)) {
    if (auto_width) size.cx = Scale(image->info->width);
    if (auto_height) size.cy = Scale(image->info->height);
  }
  SIZE text = EstimateText(available);
  if (auto_width) size.cx = std::max(size.cx, text.cx);
  if (auto_height) size.cy = std::max(size.cy, text.cy);
  estimate_size_ = size;
  re_estimate_size_ = false;
  return estimate_size_;
}

void Control::SetPos(RECT rect) {
  // An inverted rect collapses to zero width or height at its left or top edge.
  if (rect.right < rect.left) rect.right = rect.left;
  if (rect.bottom < rect.top) rect.bottom = rect.top;
  // An unchanged rect still reaches PlaceHolder::SetPos, so ArrangeSelf can reuse it, but skips
  // the repaint and the resize event.
  bool moved = !::EqualRect(&rect, &rect_);
  if (moved) Invalidate();  // where it was
  PlaceHolder::SetPos(rect);
  if (!moved) return;
  cache_dirty_ = true;
  Invalidate();  // where it is now
  SendEvent(kEventResize);
}

void Control::Invalidate() {
  // Cached drawing is marked stale even when hidden or windowless, where the base repaints
  // nothing.
  cache_dirty_ = true;
  PlaceHolder::Invalidate();
}

void Control::ArrangeSelf() {
  if (!IsVisible()) return;
  // Setting the same rect again lets containers place their children anew.
  SetPos(GetPos());
}

Image* Control::GetEstimateImage() {
  // The plain background image wins; otherwise the first state background with a file, in normal,
  // hot, pushed, disabled order.
  if (!bk_image_.attribute.file.empty()) return &bk_image_;
  for (ControlStateType state : {kControlStateNormal, kControlStateHot, kControlStatePushed,
                                 kControlStateDisabled}) {
    Image* image = GetStateImageObject(L"bk", state);
    if (image && !image->attribute.file.empty()) return image;
  }
  return nullptr;
}

void Control::SetMargin(RECT margin, bool need_dpi_scale) {
  if (need_dpi_scale) DpiManager::GetInstance()->ScaleRect(&margin);
  // The comparison is made after scaling, so only a changed pixel margin relayouts.
  if (::EqualRect(&margin, &margin_)) return;
  margin_ = margin;
  ArrangeAncestor();
}

bool Control::IsPointInWithScrollOffset(POINT point) const {
  // Tests rect_ only; no scroll offset is applied here.
  return ::PtInRect(&rect_, point) != FALSE;
}

// --- Tooltip and data ---

std::wstring Control::GetToolTipText() const {
  // Direct text wins; only without it and with an id set is the id looked up, converting each
  // "<n>" to a line break on every call.
  if (!tooltip_text_.empty() || tooltip_text_id_.empty()) return tooltip_text_;
  std::wstring text = LangManager::GetInstance()->GetStringViaID(tooltip_text_id_);
  // Searching resumes at the replaced spot; "\r\n" contains no "<n>", so the loop ends.
  for (size_t pos = text.find(L"<n>"); pos != std::wstring::npos; pos = text.find(L"<n>", pos)) {
    text.replace(pos, 3, L"\r\n");
  }
  return text;
}

std::string Control::GetUTF8ToolTipText() const { return nbase::WideToUtf8(GetToolTipText()); }

void Control::SetToolTipText(const std::wstring& text) {
  // Skins cannot write a line break into an attribute, so they write "<n>".
  std::wstring converted = text;
  for (size_t pos = converted.find(L"<n>"); pos != std::wstring::npos;
       pos = converted.find(L"<n>", pos)) {
    converted.replace(pos, 3, L"\r\n");
  }
  tooltip_text_ = converted;
}

void Control::SetUTF8ToolTipText(const std::string& text) {
  SetToolTipText(nbase::Utf8ToWide(text));
}

void Control::SetToolTipTextId(const std::wstring& id) { tooltip_text_id_ = id; }

void Control::SetUTF8ToolTipTextId(const std::string& id) {
  SetToolTipTextId(nbase::Utf8ToWide(id));
}

// Scaled once when set.
void Control::SetToolTipWidth(int width) { tooltip_width_ = Scale(width); }

std::string Control::GetUTF8DataID() const { return nbase::WideToUtf8(data_id_); }

void Control::SetUTF8DataID(const std::string& id) { data_id_ = nbase::Utf8ToWide(id); }

// --- Visibility, enabled state, focus ---

void Control::SetFadeVisible(bool visible) {
  // Without switched-on fades these show or hide at once.
  if (visible) {
    animation_manager_.Appear();
  } else {
    animation_manager_.Disappear();
  }
}

void Control::SetInternVisible(bool visible) {
  intern_visible_ = visible;
  // Unlike SetVisible, this drops focus but neither repaints nor relayouts.
  if (!visible && window_ && window_->GetFocus() == this) window_->SetFocus(nullptr);
}

void Control::SetVisible(bool visible) {
  if (visible_ == visible) return;
  // IsVisible can stay the same when this flag changes, and then no relayout follows.
  bool was_visible = IsVisible();
  if (was_visible) Invalidate();  // the area it leaves
  visible_ = visible;
  // A hidden control cannot keep the keyboard focus.
  if (!visible && window_ && window_->GetFocus() == this) window_->SetFocus(nullptr);
  if (was_visible == IsVisible()) return;
  // Showing or hiding a child changes where its parent puts it and its siblings (a control
  // shown for the first time has never been placed at all), so the parent lays out again.
  if (parent_ != nullptr) {
    static_cast<PlaceHolder*>(parent_)->ArrangeAncestor();
  } else {
    ArrangeAncestor();
  }
}

void Control::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Enabling always restarts from normal with no hot glow, even under the mouse; disabling forces
  // the disabled state.
  if (enabled) {
    state_ = kControlStateNormal;
    hot_alpha_ = 0;
  } else {
    state_ = kControlStateDisabled;
  }
  Invalidate();
}

void Control::SetFocus() {
  // A control marked no-focus refuses; without a window nothing happens.
  if (no_focus_) return;
  if (window_) window_->SetFocus(this);
}

Control* Control::FindControl(const FindControlPredicate& predicate, void* data, UINT flags,
                              POINT scroll_pos) {
  // Visibility and enabled checks come before the hit test, so hidden or disabled controls never
  // match a point when those flags are set.
  if ((flags & kFindVisible) && !IsVisible()) return nullptr;
  if ((flags & kFindEnabled) && !IsEnabled()) return nullptr;
  if (flags & kFindHitTest) {
    // The point is in client coordinates; scroll_pos moves it into the scrolled content.
    POINT point = *static_cast<POINT*>(data);
    point.x += scroll_pos.x;
    point.y += scroll_pos.y;
    if (!::PtInRect(&rect_, point)) return nullptr;
  }
  // The predicate decides the match and returns the control found, or null.
  return predicate(this, data);
}

bool Control::Contains(const Control* control) const {
  // Walks up from the given control, so a control contains itself and null gives false.
  for (const Control* current = control; current;
       current = static_cast<const Control*>(current->GetParent())) {
    if (current == this) return true;
  }
  return false;
}

// --- Mouse states ---

bool Control::MouseEnter(EventArgs& /*args*/) {
  // Only an enabled control in the normal state turns hot; a pushed one stays pushed when the
  // mouse re-enters.
  if (!IsEnabled() || state_ != kControlStateNormal) return true;
  state_ = kControlStateHot;
  // Without a hot look the state changes silently, with no fade or repaint.
  if (HasHotState()) {
    animation_manager_.MouseEnter();
    Invalidate();
  }
  return true;
}

bool Control::MouseLeave(EventArgs& /*args*/) {
  if (!IsEnabled() || state_ != kControlStateHot) return true;
  state_ = kControlStateNormal;
  if (HasHotState()) {
    animation_manager_.MouseLeave();
    Invalidate();
  }
  return true;
}

bool Control::ButtonDown(EventArgs& /*args*/) {
  if (!IsEnabled()) return true;
  state_ = kControlStatePushed;
  SetMouseFocused(true);
  Invalidate();
  return true;
}

bool Control::ButtonUp(EventArgs& args) {
  // Only a release after this control's own press counts.
  if (!IsMouseFocused()) return true;
  SetMouseFocused(false);
  // A running hot fade is stopped so the hot alpha set below stays.
  if (AnimationPlayer* hot_fade = animation_manager_.GetAnimationPlayer(kAnimationHot)) {
    hot_fade->Stop();
  }
  Invalidate();
  if (!IsPointInWithScrollOffset(args.mouse_point)) {
    // Released outside: the press is abandoned.
    state_ = kControlStateNormal;
    hot_alpha_ = 0;
    return true;
  }
  // A pen or finger lifted from the screen leaves nothing hovering over the control.
  if (args.type == kEventPointerUp) {
    state_ = kControlStateNormal;
    hot_alpha_ = 0;
  } else {
    state_ = kControlStateHot;
    hot_alpha_ = 255;
  }
  Activate();  // last: activation may destroy the control
  return true;
}

// --- Looks ---

bool Control::HasHotState() {
  // A hot look is a hot colour, hot background image or hot foreground image.
  if (!GetStateColor(kControlStateHot).empty()) return true;
  return !GetStateImage(kControlStateHot).empty() || !GetForeStateImage(kControlStateHot).empty();
}

void Control::SetBkColor(const std::wstring& color) {
  if (bk_color_ == color) return;
  bk_color_ = color;
  Invalidate();
}

std::wstring Control::GetStateColor(ControlStateType state) const {
  auto found = state_colors_.find(state);
  return found == state_colors_.end() ? std::wstring() : found->second;
}

void Control::SetStateColor(ControlStateType state, const std::wstring& color) {
  if (GetStateColor(state) == color) return;
  // Any hot colour switches the hot fade on; nothing here switches it off.
  if (state == kControlStateHot) animation_manager_.SetFadeHot(true);
  state_colors_[state] = color;
  Invalidate();
}

void Control::SetBkImage(const std::wstring& image_string) {
  // The same string does nothing; a new one stops a running GIF before the image is replaced.
  if (image_string == bk_image_.attribute.image_string) return;
  StopGifPlay();
  bk_image_.SetImageString(image_string);
  ImageChanged();
}

// Null for an unknown set, a missing state or an empty image string, so cleared images count as
// absent.
Image* Control::GetStateImageObject(const std::wstring& set, ControlStateType state) const {
  auto found_set = state_images_.find(set);
  if (found_set == state_images_.end()) return nullptr;
  auto found = found_set->second.find(state);
  if (found == found_set->second.end() || found->second->attribute.image_string.empty()) {
    return nullptr;
  }
  return found->second.get();
}

void Control::SetStateImageOf(const std::wstring& set, ControlStateType state,
                              const std::wstring& image_string) {
  // Indexing creates the set and entry on first use; an empty string for a new entry leaves an
  // empty image that the lookup treats as absent.
  std::unique_ptr<Image>& image = state_images_[set][state];
  if (!image) image = std::make_unique<Image>();
  if (image->attribute.image_string == image_string) return;
  if (state == kControlStateHot) animation_manager_.SetFadeHot(true);
  image->SetImageString(image_string);
  ImageChanged();
}

std::wstring Control::GetStateImage(ControlStateType state) const {
  Image* image = GetStateImageObject(L"bk", state);
  return image ? image->attribute.image_string : std::wstring();
}

void Control::SetStateImage(ControlStateType state, const std::wstring& image_string) {
  SetStateImageOf(L"bk", state, image_string);
}

std::wstring Control::GetForeStateImage(ControlStateType state) const {
  Image* image = GetStateImageObject(L"fore", state);
  return image ? image->attribute.image_string : std::wstring();
}

void Control::SetForeStateImage(ControlStateType state, const std::wstring& image_string) {
  SetStateImageOf(L"fore", state, image_string);
}

void Control::ImageChanged() {
  // Only auto-sized controls can change size with their images, so only they relayout; others
  // repaint.
  if (cx_fixed_ == kDimensionAuto || cy_fixed_ == kDimensionAuto) {
    ArrangeAncestor();
  } else {
    Invalidate();
  }
}

void Control::SetState(ControlStateType state) {
  if (state_ == state) return;
  state_ = state;
  Invalidate();
}

void Control::SetBorderColor(const std::wstring& color) {
  if (border_color_ == color) return;
  border_color_ = color;
  Invalidate();
}

void Control::SetBorderSize(int size) {
  border_size_ = Scale(size);
  // One size for all sides replaces any per-side sizes set before.
  border_sizes_ = RECT{0, 0, 0, 0};
  Invalidate();
}

void Control::SetBorderSize(RECT sizes) {
  // Per-side sizes are scaled and stored; border_size_ is left as it was.
  DpiManager::GetInstance()->ScaleRect(&sizes);
  border_sizes_ = sizes;
  Invalidate();
}

void Control::SetBorderRound(SIZE round) {
  DpiManager::GetInstance()->ScaleSize(&round);
  border_round_ = round;
  Invalidate();
}

void Control::SetAlpha(int alpha) {
  if (alpha_ == alpha) return;
  alpha_ = alpha;
  Invalidate();
}

void Control::SetHotAlpha(int alpha) {
  if (hot_alpha_ == alpha) return;
  hot_alpha_ = alpha;
  Invalidate();
}

void Control::SetRenderOffset(POINT offset) {
  // No change check: every call repaints.
  render_offset_ = offset;
  Invalidate();
}

void Control::SetRenderOffsetX(int x) { SetRenderOffset(POINT{x, render_offset_.y}); }

void Control::SetRenderOffsetY(int y) { SetRenderOffset(POINT{render_offset_.x, y}); }

// --- Classes ---

void Control::SetClass(const std::wstring& classes) {
  // A class that names itself, directly or through others, would recurse without end.
  if (class_depth_ >= kMaxClassDepth) return;
  ++class_depth_;
  size_t begin = 0;
  // Names are split on single spaces; repeated spaces give empty names, which are skipped.
  while (begin < classes.size()) {
    size_t end = classes.find(L' ', begin);
    if (end == std::wstring::npos) end = classes.size();
    std::wstring name = classes.substr(begin, end - begin);
    begin = end + 1;
    if (name.empty()) continue;
    // Global class definitions win over the window's own.
    std::wstring attributes = GlobalManager::GetClassAttributes(name);
    if (attributes.empty() && window_) attributes = window_->GetClassAttributes(name);
    if (!attributes.empty()) ApplyAttributeList(attributes);
  }
  --class_depth_;
}

void Control::ApplyAttributeList(const std::wstring& attribute_list) {
  // Each pair goes through the virtual SetAttribute in list order, so subclasses handle class
  // attributes as they handle inline ones.
  ParseAttributeString(attribute_list, [this](const std::wstring& name,
                                              const std::wstring& value) {
    SetAttribute(name, value);
  });
}

}  // namespace ui

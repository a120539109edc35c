/*
 * Implements a plain track-and-thumb scroll bar. Two free functions turn track length, range and
 * position into thumb geometry, and turn a drag distance back into a position; the ScrollBar
 * control uses them for hit testing, dragging and painting. Mouse input in HandleMessage ends in
 * ScrollTo, which either hands the new position to the owning ScrollableBox (which sets it back on
 * this bar) or sets it here and raises kEventScrollChange. A drag records its start coordinate and
 * position on button down, so each move is computed from that start. Painting draws the rail, then
 * the thumb image or colour for the current state, falling back through simpler states.
 */
#include "ui/box/scroll_bar.h"

#include <algorithm>
#include <cwchar>

#include "base/string_printf.h"
#include "ui/box/scrollable_box.h"
#include "ui/control/number_list.h"
#include "ui/core/dpi_manager.h"
#include "ui/render/render_context.h"

namespace ui {

namespace {

// Thumb colours of a bar whose skin gives it neither images nor colours: normal, hot, pushed.
constexpr DWORD kPlainThumbColors[3] = {0xFFC2C2C2, 0xFFA8A8A8, 0xFF8E8E8E};

}  // namespace

// A zero or negative track or range gives an empty thumb (length 0), which GetThumbRect turns into
// an empty rect. Example: track 100, range 300, min 16 gives length 100*100/400 = 25, and pos 150
// gives offset (100-25)*150/300 = 37 by integer division. The 64-bit products keep track*track and
// travel*pos from overflowing int.
ThumbGeometry ComputeThumb(int track_length, int range, int pos, int min_length) {
  ThumbGeometry thumb;
  if (track_length <= 0 || range <= 0) return thumb;
  // The view is as long as the track: the thumb shows view / (view + range) of the track.
  long long length = static_cast<long long>(track_length) * track_length / (track_length + range);
  // The minimum is applied first and the track length second, so a min_length longer than the
  // track still gives a thumb no longer than the track.
  thumb.length = static_cast<int>(std::min<long long>(
      std::max<long long>(length, min_length), track_length));
  // Clamping pos keeps the offset within [0, track_length - length], so the thumb never leaves the
  // track.
  pos = std::min<int>(std::max<int>(pos, 0), range);
  thumb.offset = static_cast<int>(static_cast<long long>(track_length - thumb.length) * pos / range);
  return thumb;
}

// Pixels of thumb travel (the room the thumb can move) map linearly onto [0, range]. Example:
// track 100, thumb 25, range 300, start 60 and delta 10 give 60 + 10*300/75 = 100. Because the
// caller passes the total delta since the drag began, rounding does not add up over many moves.
int DragToPos(int track_length, int thumb_length, int range, int start_pos, int delta) {
  int travel = track_length - thumb_length;
  // When the thumb fills the track or there is no range, dragging cannot move anything, so
  // start_pos is returned, only clamped into [0, range].
  if (travel <= 0 || range <= 0) return std::min<int>(std::max<int>(start_pos, 0), std::max(range, 0));
  int pos = start_pos + static_cast<int>(static_cast<long long>(delta) * range / travel);
  return std::min<int>(std::max<int>(pos, 0), range);
}

// Vertical by default: a fixed width of 10 and a stretched height. The line size and shortest
// thumb get their DPI-scaled defaults here, replacing the unscaled member initialisers.
ScrollBar::ScrollBar() {
  SetFixedWidth(10, false, true);
  SetFixedHeight(kDimensionStretch, false, false);
  line_size_ = DpiManager::GetInstance()->ScaleInt(8);
  thumb_min_length_ = DpiManager::GetInstance()->ScaleInt(16);
}

// Thumb image and colour names map by index onto the state order normal, hot, pushed, disabled;
// each fills its slot and repaints. scrollpos is clamped to the range set so far, so a skin that
// gives scrollpos before range gets 0. linesize and thumbminlength are DPI-scaled, range and
// scrollpos are not, and unknown names go to Control.
void ScrollBar::SetAttribute(const std::wstring& name, const std::wstring& value) {
  static const wchar_t* const kThumbImages[4] = {L"thumbnormalimage", L"thumbhotimage",
                                                 L"thumbpushedimage", L"thumbdisabledimage"};
  static const wchar_t* const kThumbColors[3] = {L"thumbnormalcolor", L"thumbhotcolor",
                                                 L"thumbpushedcolor"};
  for (int state = 0; state < 4; ++state) {
    if (name == kThumbImages[state]) {
      thumb_images_[state].SetImageString(value);
      Invalidate();
      return;
    }
  }
  for (int state = 0; state < 3; ++state) {
    if (name == kThumbColors[state]) {
      thumb_colors_[state] = value;
      Invalidate();
      return;
    }
  }
  if (name == L"horizontal") {
    SetHorizontal(value == L"true");
  } else if (name == L"range") {
    SetScrollRange(ReadInt(value));
  } else if (name == L"scrollpos") {
    SetScrollPos(ReadInt(value));
  } else if (name == L"linesize") {
    SetLineSize(DpiManager::GetInstance()->ScaleInt(ReadInt(value)));
  } else if (name == L"thumbminlength") {
    SetThumbMinLength(DpiManager::GetInstance()->ScaleInt(ReadInt(value)));
  } else if (name == L"railnormalimage") {
    rail_image_.SetImageString(value);
    Invalidate();
  } else if (name == L"railcolor") {
    rail_color_ = value;
    Invalidate();
  } else {
    Control::SetAttribute(name, value);
  }
}

// The bar's thickness moves from one fixed dimension to the other: a bar turning horizontal takes
// its old fixed width as its height (10 when that width is negative, such as stretch) and
// stretches its width. ArrangeAncestor lays out again because the bar's size rules changed.
void ScrollBar::SetHorizontal(bool horizontal) {
  if (horizontal == horizontal_) return;
  horizontal_ = horizontal;
  // A bar is thin across its track and stretches along it.
  if (horizontal_) {
    SetFixedHeight(GetFixedWidth() >= 0 ? GetFixedWidth() : 10, false, false);
    SetFixedWidth(kDimensionStretch, false, false);
  } else {
    SetFixedWidth(GetFixedHeight() >= 0 ? GetFixedHeight() : 10, false, false);
    SetFixedHeight(kDimensionStretch, false, false);
  }
  ArrangeAncestor();
}

// Lowering the range pulls the position down with it, so pos_ always stays in [0, range_]. A range
// of 0 stops the thumb from being painted and makes ScrollableBox treat the bar as not shown.
void ScrollBar::SetScrollRange(int range) {
  range = std::max(range, 0);
  if (range == range_) return;
  range_ = range;
  if (pos_ > range_) pos_ = range_;
  Invalidate();
}

void ScrollBar::SetScrollPos(int pos) {
  pos = std::min<int>(std::max<int>(pos, 0), range_);
  if (pos == pos_) return;
  pos_ = pos;
  Invalidate();
}

// A negative length reads as 0, leaving the thumb only as long as its proportion of the track.
void ScrollBar::SetThumbMinLength(int length) {
  thumb_min_length_ = std::max(length, 0);
  Invalidate();
}

// The thumb rect is derived from the bar's rect, so any move or resize needs a repaint.
void ScrollBar::SetPos(RECT rect) {
  Control::SetPos(rect);
  Invalidate();
}

int ScrollBar::TrackLength() const { return horizontal_ ? GetWidth() : GetHeight(); }

ThumbGeometry ScrollBar::Thumb() const {
  return ComputeThumb(TrackLength(), range_, pos_, thumb_min_length_);
}

// ComputeThumb's offset is relative to the track start; adding the bar's left or top gives client
// coordinates. The thumb always spans the bar's full thickness.
RECT ScrollBar::GetThumbRect() const {
  RECT pos = GetPos();
  ThumbGeometry thumb = Thumb();
  if (thumb.length == 0) return RECT{0, 0, 0, 0};
  if (horizontal_) {
    return RECT{pos.left + thumb.offset, pos.top, pos.left + thumb.offset + thumb.length,
                pos.bottom};
  }
  return RECT{pos.left, pos.top + thumb.offset, pos.right, pos.top + thumb.offset + thumb.length};
}

bool ScrollBar::PointInThumb(POINT point) const {
  RECT thumb = GetThumbRect();
  return ::PtInRect(&thumb, point) != FALSE;
}

// An owned bar does not change pos_ here: the owner's SetScrollPos clamps to its ranges,
// rearranges the content and sets this bar's position back, keeping the bar and the content in
// step. The owner's position on the other axis is kept.
void ScrollBar::ScrollTo(int pos) {
  pos = std::min<int>(std::max<int>(pos, 0), range_);
  if (owner_ != nullptr) {
    // The owner moves its content and sets this bar's position in turn.
    SIZE scroll = owner_->GetScrollPos();
    if (horizontal_) {
      scroll.cx = pos;
    } else {
      scroll.cy = pos;
    }
    owner_->SetScrollPos(scroll);
    return;
  }
  // A free-standing bar raises kEventScrollChange only when the clamped position actually changes.
  if (pos == pos_) return;
  SetScrollPos(pos);
  SendEvent(kEventScrollChange);
}

void ScrollBar::SetThumbState(ControlStateType state) {
  if (state == thumb_state_) return;
  thumb_state_ = state;
  Invalidate();
}

// A disabled or mouse-disabled bar passes every message to Control. The mouse cases handled here
// return without Control's handling; mouse leave and all other events fall through to it.
void ScrollBar::HandleMessage(EventArgs& args) {
  if (!IsEnabled() || !IsMouseEnabled()) {
    Control::HandleMessage(args);
    return;
  }
  const POINT point = args.mouse_point;
  const int along = horizontal_ ? point.x : point.y;
  switch (args.type) {
    case kEventMouseButtonDown:
    case kEventRawDoubleClick: {
      // Without a range there is nothing to scroll, so clicks are swallowed.
      if (range_ <= 0) return;
      // A press on the thumb starts a drag, recording where along the track it began and the
      // position at that moment.
      if (PointInThumb(point)) {
        dragging_ = true;
        drag_start_coordinate_ = along;
        drag_start_pos_ = pos_;
        SetMouseFocused(true);
        SetThumbState(kControlStatePushed);
        return;
      }
      // A click on the track moves a view's length toward the click.
      RECT thumb = GetThumbRect();
      int thumb_start = horizontal_ ? thumb.left : thumb.top;
      // A page is the track length. ScrollTo clamps the result, so with pos 50 and track 100, a
      // click before the thumb gives -50, which becomes 0.
      ScrollTo(along < thumb_start ? pos_ - TrackLength() : pos_ + TrackLength());
      return;
    }
    case kEventMouseMove:
      if (dragging_) {
        // The delta is measured from the coordinate at button down, so DragToPos maps the whole
        // drag on every move.
        ScrollTo(DragToPos(TrackLength(), Thumb().length, range_, drag_start_pos_,
                           along - drag_start_coordinate_));
      } else {
        // Without a drag, hovering only switches the thumb between hot and normal.
        SetThumbState(PointInThumb(point) ? kControlStateHot : kControlStateNormal);
      }
      return;
    case kEventMouseButtonUp:
      if (dragging_) {
        dragging_ = false;
        SetMouseFocused(false);
        // On release the thumb is hot if the pointer is still over it and normal otherwise.
        SetThumbState(PointInThumb(point) ? kControlStateHot : kControlStateNormal);
      }
      return;
    case kEventMouseScrollWheel: {
      // wparam is the signed wheel delta; a fine-grained wheel still moves at least a line.
      int notches = args.wparam / WHEEL_DELTA;
      if (notches == 0 && args.wparam != 0) notches = args.wparam > 0 ? 1 : -1;
      // A positive delta lowers the position. Example: wparam 240 is 2 notches and moves back 2
      // line sizes; wparam 30 divides to 0 and is raised to 1 notch.
      ScrollTo(pos_ - notches * line_size_);
      return;
    }
    case kEventMouseLeave:
      // During a drag the thumb keeps its pushed state after the pointer leaves the bar.
      if (!dragging_) SetThumbState(kControlStateNormal);
      break;
    default:
      break;
  }
  Control::HandleMessage(args);
}

// Control's own status image comes first, then the rail (an image in preference to a colour), then
// the thumb.
void ScrollBar::PaintStatusImage(IRenderContext* context) {
  Control::PaintStatusImage(context);
  RECT pos = GetPos();
  if (!rail_image_.attribute.file.empty()) {
    DrawImage(context, rail_image_);
  } else if (!rail_color_.empty()) {
    context->DrawColor(pos, rail_color_);
  }
  // The rail is painted even without a range; only the thumb is skipped.
  if (range_ <= 0) return;

  RECT thumb = GetThumbRect();
  ControlStateType state = IsEnabled() ? thumb_state_ : kControlStateDisabled;
  // A state without its own image falls back: pushed to hot, hot and disabled to normal.
  int image_state = state;
  if (image_state == kControlStatePushed && thumb_images_[image_state].attribute.file.empty()) {
    image_state = kControlStateHot;
  }
  if (thumb_images_[image_state].attribute.file.empty()) image_state = kControlStateNormal;
  if (!thumb_images_[image_state].attribute.file.empty()) {
    // dest places the image at the thumb's offset inside the bar's own rect, so the image string
    // is drawn into the thumb alone.
    std::wstring modifier = nbase::StringPrintf(L"destscale='false' dest='%ld,%ld,%ld,%ld'",
                                                thumb.left - pos.left, thumb.top - pos.top,
                                                thumb.right - pos.left, thumb.bottom - pos.top);
    // When the image cannot be drawn, painting falls through to the colours below.
    if (DrawImage(context, thumb_images_[image_state], modifier)) return;
  }

  // The colours have no disabled slot, so a disabled thumb uses the normal colour, with the same
  // pushed-to-hot-to-normal fallback. Without any colour name, the built-in colour at that state's
  // index is used.
  int color_state = state == kControlStateDisabled ? kControlStateNormal : state;
  if (color_state == kControlStatePushed && thumb_colors_[color_state].empty()) {
    color_state = kControlStateHot;
  }
  if (thumb_colors_[color_state].empty()) color_state = kControlStateNormal;
  if (!thumb_colors_[color_state].empty()) {
    context->DrawColor(thumb, thumb_colors_[color_state]);
  } else {
    context->DrawColor(thumb, kPlainThumbColors[color_state]);
  }
}

// Drops the cached thumb and rail images along with Control's own.
void ScrollBar::ClearImageCache() {
  Control::ClearImageCache();
  for (Image& image : thumb_images_) image.ClearCache();
  rail_image_.ClearCache();
}

}  // namespace ui

#pragma once

#include <windows.h>

#include <string>

#include "ui/control/control.h"
#include "ui/control/image.h"

namespace ui {

class ScrollableBox;

// Where the thumb lies on a track: offset from the track's start and length.
struct ThumbGeometry {
  int offset = 0;
  int length = 0;
};

// The thumb of a track track_length long that shows a view of the same length over content
// range longer: its length is in proportion to view / content, never below min_length (nor
// above the track), and its offset follows pos over [0, range].
ThumbGeometry ComputeThumb(int track_length, int range, int pos, int min_length);
// The position a thumb dragged by delta pixels from the one of start_pos gives, within
// [0, range].
int DragToPos(int track_length, int thumb_length, int range, int start_pos, int delta);

// A plain scroll bar: a track with a thumb, no arrow buttons. It holds a range and a position;
// dragging the thumb, clicking the track (a page before or after the thumb) and the wheel move
// the position. A bar owned by a ScrollableBox hands every new position to its owner, which
// scrolls its content and keeps the bar in step; a free-standing bar raises kEventScrollChange.
//
// Attributes besides Control's:
//   horizontal="true"          lies along the width (vertical by default)
//   range="n", scrollpos="n"   range and position (pixels, not scaled)
//   linesize="n"               pixels per wheel notch, scaled (default 8)
//   thumbminlength="n"         shortest thumb, scaled (default 16)
//   thumbnormalimage, thumbhotimage, thumbpushedimage, thumbdisabledimage
//                              thumb images per state (image strings, drawn into the thumb)
//   railnormalimage            track image, drawn over the whole bar behind the thumb
//   thumbnormalcolor, thumbhotcolor, thumbpushedcolor, railcolor
//                              colour names, used where there is no image
// With neither images nor colours the thumb is a plain grey bar on a transparent track.
class ScrollBar : public Control {
 public:
  ScrollBar();

  void SetOwner(ScrollableBox* owner) { owner_ = owner; }
  ScrollableBox* GetOwner() const { return owner_; }

  bool IsHorizontal() const { return horizontal_; }
  void SetHorizontal(bool horizontal);
  int GetScrollRange() const { return range_; }
  // Negative ranges read as 0; the position is kept within the new range.
  void SetScrollRange(int range);
  int GetScrollPos() const { return pos_; }
  // Moves the thumb only: clamped to [0, range], repaints, tells nobody.
  void SetScrollPos(int pos);
  int GetLineSize() const { return line_size_; }
  void SetLineSize(int size) { line_size_ = size; }
  int GetThumbMinLength() const { return thumb_min_length_; }
  void SetThumbMinLength(int length);
  // The thumb in window client coordinates (empty without a range).
  RECT GetThumbRect() const;
  bool IsDragging() const { return dragging_; }

  void SetPos(RECT rect) override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void ClearImageCache() override;

 protected:
  void HandleMessage(EventArgs& args) override;
  void PaintStatusImage(IRenderContext* context) override;

 private:
  int TrackLength() const;
  ThumbGeometry Thumb() const;
  // Goes to pos (clamped) the way the user asked for it: through the owner, or on its own with
  // kEventScrollChange.
  void ScrollTo(int pos);
  void SetThumbState(ControlStateType state);
  bool PointInThumb(POINT point) const;

  ScrollableBox* owner_ = nullptr;
  bool horizontal_ = false;
  int range_ = 0;
  int pos_ = 0;
  int line_size_ = 8;
  int thumb_min_length_ = 16;

  bool dragging_ = false;
  int drag_start_coordinate_ = 0;  // along the track
  int drag_start_pos_ = 0;
  ControlStateType thumb_state_ = kControlStateNormal;

  Image thumb_images_[4];  // by ControlStateType
  std::wstring thumb_colors_[3];  // normal, hot, pushed
  Image rail_image_;
  std::wstring rail_color_;
};

}  // namespace ui

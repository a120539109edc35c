#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "ui/animation/animation_player.h"
#include "ui/box/box.h"
#include "ui/box/scroll_bar.h"

namespace ui {

// A box whose content may be larger than the box: children are arranged in the view shifted by
// the scroll position, and scroll bars (when enabled) appear while the content does not fit.
// Scrolling by lines can be smooth. Attributes, handled before the layout's and Box's:
// vscrollbar, hscrollbar, vscrollbarstyle, hscrollbarstyle, scrollbarpadding, vscrollunit,
// hscrollunit, scrollbarfloat, defaultdisplayscrollbar, holdend.
class ScrollableBox : public Box {
 public:
  explicit ScrollableBox(Layout* layout = nullptr);
  ~ScrollableBox() override;

  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void SetWindow(Window* window, Box* parent, bool init = true) override;
  void SetPos(RECT rect) override;
  void PaintChild(IRenderContext* context, const RECT& dirty) override;
  void SetVisible(bool visible) override;
  void SetInternVisible(bool visible) override;
  void SetEnabled(bool enabled) override;
  Control* FindControl(const FindControlPredicate& predicate, void* data, UINT flags,
                       POINT scroll_pos = POINT{0, 0}) override;
  void ClearImageCache() override;

  // Creates or removes the bars; each keeps its state when it stays.
  void EnableScrollBar(bool vertical, bool horizontal);
  ScrollBar* GetVerticalScrollBar() const { return vertical_bar_.get(); }
  ScrollBar* GetHorizontalScrollBar() const { return horizontal_bar_.get(); }

  // Horizontal and vertical scroll position and range (0 without the bar).
  SIZE GetScrollPos() const;
  SIZE GetScrollRange() const;
  // Clamps the position into the ranges; when it changes, moves the content, plays the
  // animated images near the view, repaints and raises kEventScrollChange.
  void SetScrollPos(SIZE pos);
  void SetScrollPosY(int y);
  void SetScrollPosX(int x);
  bool IsAtEnd() const;

  // One line (the scroll unit, or step when it is smaller and positive) up, down, left or
  // right; animated moves play a smooth scroll from the current position.
  void LineUp(int step = -1, bool animated = true);
  void LineDown(int step = -1, bool animated = true);
  void LineLeft(int step = -1);
  void LineRight(int step = -1);
  // One view's height up or down.
  void PageUp();
  void PageDown();
  void HomeUp();
  void EndDown(bool animated = false);

  // The line steps as set (0 = the default of 20 pixels) and as used.
  int GetVerScrollUnit() const { return vscroll_unit_; }
  void SetVerScrollUnit(int unit) { vscroll_unit_ = unit; }
  int GetHorScrollUnit() const { return hscroll_unit_; }
  void SetHorScrollUnit(int unit) { hscroll_unit_ = unit; }
  int VerLineStep() const;
  int HorLineStep() const;

  bool IsHoldEnd() const { return hold_end_; }
  void SetHoldEnd(bool hold_end) { hold_end_ = hold_end; }
  bool IsScrollBarFloat() const { return scrollbar_float_; }
  void SetScrollBarFloat(bool is_float);
  bool IsDefaultDisplayScrollBar() const { return default_display_scrollbar_; }
  void SetDefaultDisplayScrollBar(bool show) { default_display_scrollbar_ = show; }
  RECT GetScrollBarPadding() const { return scrollbar_padding_; }
  void SetScrollBarPadding(RECT padding);  // scaled

  // The smooth scroll, for callers that watch or stop it.
  AnimationPlayer* GetScrollAnimation() { return scroll_animation_.get(); }

 protected:
  void HandleMessage(EventArgs& args) override;

 private:
  ScrollBar* CreateBar(bool horizontal);
  // The content rect (control rect minus padding) less the room the shown bars take.
  RECT GetViewRect() const;
  // Arranges the children in the view shifted by the scroll position; the size they need.
  SIZE ArrangeContent();
  // Gives one bar the range the content needs, or takes it away; true when the bar appeared or
  // disappeared, which changes the room of the content.
  static bool FitBar(ScrollBar* bar, int needed, int visible);
  void PlaceBars();
  void PlayGifsNearView();
  bool BarsShown() const;
  void ScrollAnimatedTo(int target);

  std::unique_ptr<ScrollBar> vertical_bar_;
  std::unique_ptr<ScrollBar> horizontal_bar_;
  int vscroll_unit_ = 0;
  int hscroll_unit_ = 0;
  bool hold_end_ = false;
  bool scrollbar_float_ = false;
  bool default_display_scrollbar_ = true;
  RECT scrollbar_padding_ = {0, 0, 0, 0};
  std::unique_ptr<AnimationPlayer> scroll_animation_;
  int animation_target_ = 0;  // where the running smooth scroll ends
};

}  // namespace ui

#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "base/callback.h"
#include "ui/animation/animation_manager.h"
#include "ui/control/image.h"
#include "ui/core/event.h"

namespace ui {

class Box;
class ControlAnimationTarget;
class IRenderContext;
class Window;

// Size sentinels of a control's width and height rules.
constexpr int kDimensionStretch = -1;
constexpr int kDimensionAuto = -2;
constexpr int kMaxDimension = 9999999;

enum HorAlignType { kHorAlignLeft = 0, kHorAlignCenter = 1, kHorAlignRight = 2 };
enum VerAlignType { kVerAlignTop = 0, kVerAlignCenter = 1, kVerAlignBottom = 2 };
enum ControlStateType {
  kControlStateNormal = 0,
  kControlStateHot = 1,
  kControlStatePushed = 2,
  kControlStateDisabled = 3,
};
enum CursorType { kCursorArrow = 0, kCursorHand = 1, kCursorIbeam = 2 };

// FindControl flags.
constexpr UINT kFindAll = 0x00;
constexpr UINT kFindVisible = 0x01;
constexpr UINT kFindEnabled = 0x02;
constexpr UINT kFindHitTest = 0x04;
constexpr UINT kFindUpdateTest = 0x08;
constexpr UINT kFindTopFirst = 0x10;
constexpr UINT kFindMe = 0x80000000;
using FindControlPredicate = std::function<Control*(Control* control, void* data)>;

// Application data attached to a control; owned by it.
class UserDataBase {
 public:
  virtual ~UserDataBase() = default;
};

// Position, size rules and visibility: what a layout needs of an element.
class PlaceHolder {
 public:
  PlaceHolder() = default;
  PlaceHolder(const PlaceHolder&) = delete;
  PlaceHolder& operator=(const PlaceHolder&) = delete;
  virtual ~PlaceHolder() = default;

  virtual Window* GetWindow() const { return window_; }
  virtual void SetWindow(Window* window) { window_ = window; }
  virtual void SetWindow(Window* window, Box* parent, bool init = true);
  virtual void Init();
  virtual void DoInit() {}
  // Visible and not hidden by an ancestor.
  virtual bool IsVisible() const { return visible_ && intern_visible_; }
  virtual SIZE EstimateSize(SIZE available);
  virtual RECT GetPos(bool /*without_shadow*/ = true) const { return rect_; }
  virtual void SetPos(RECT rect);
  // Relayouts the parent when this element's size depends on its content, else itself.
  virtual void ArrangeAncestor();
  virtual void Arrange();
  virtual void Invalidate();

  Box* GetParent() const { return parent_; }
  const std::wstring& GetName() const { return name_; }
  void SetName(const std::wstring& name) { name_ = name; }

  int GetFixedWidth() const { return cx_fixed_; }
  int GetFixedHeight() const { return cy_fixed_; }
  // Values below -2 (and -2 for a max size only when it makes sense) leave the rule unchanged.
  void SetFixedWidth(int cx, bool arrange = true, bool need_dpi_scale = true);
  void SetFixedHeight(int cy, bool arrange = true, bool need_dpi_scale = true);
  int GetMinWidth() const { return cx_min_; }
  void SetMinWidth(int cx);
  int GetMaxWidth() const { return cx_max_; }
  void SetMaxWidth(int cx);
  int GetMinHeight() const { return cy_min_; }
  void SetMinHeight(int cy);
  int GetMaxHeight() const { return cy_max_; }
  void SetMaxHeight(int cy);
  int GetWidth() const { return rect_.right - rect_.left; }
  int GetHeight() const { return rect_.bottom - rect_.top; }

  HorAlignType GetHorAlignType() const { return hor_align_; }
  void SetHorAlignType(HorAlignType align) { hor_align_ = align; }
  VerAlignType GetVerAlignType() const { return ver_align_; }
  void SetVerAlignType(VerAlignType align) { ver_align_ = align; }

  bool IsFloat() const { return float_; }
  void SetFloat(bool is_float);
  bool IsArranged() const { return is_arranged_; }
  void SetArranged(bool arranged) { is_arranged_ = arranged; }
  bool IsReEstimateSize() const { return re_estimate_size_; }
  void SetReEstimateSize(bool re_estimate) { re_estimate_size_ = re_estimate; }
  bool IsCacheDirty() const { return cache_dirty_; }
  void SetCacheDirty(bool dirty) { cache_dirty_ = dirty; }
  bool IsUseCache() const { return use_cache_; }
  void SetUseCache(bool cache);

 protected:
  std::wstring name_;
  Window* window_ = nullptr;
  Box* parent_ = nullptr;
  int cx_fixed_ = kDimensionStretch;
  int cy_fixed_ = kDimensionStretch;
  int cx_min_ = -1;
  int cy_min_ = -1;
  int cx_max_ = kMaxDimension;
  int cy_max_ = kMaxDimension;
  RECT rect_ = {0, 0, 0, 0};
  HorAlignType hor_align_ = kHorAlignLeft;
  VerAlignType ver_align_ = kVerAlignTop;
  bool float_ = false;
  bool is_arranged_ = true;  // "need arrange": a layout pass is due
  bool visible_ = true;
  bool intern_visible_ = true;
  bool re_estimate_size_ = true;
  bool use_cache_ = false;
  bool cache_dirty_ = false;
};

// The base of every element of a skinned window: size rules, colours and images per state, a
// border, visibility, enabled state, focus, tooltip data, fades and event handlers.
class Control : public PlaceHolder, public nbase::SupportWeakCallback {
 public:
  Control();
  ~Control() override;

  // --- Size and position ---
  SIZE EstimateSize(SIZE available) override;
  void SetPos(RECT rect) override;
  void Invalidate() override;
  virtual void ArrangeSelf();
  // The image an auto-sized control takes its size from: the background image if it has a
  // file, else the first state background image with one (normal, hot, pushed, disabled).
  virtual Image* GetEstimateImage();
  // Size of the control's text; the text controls fill this in.
  virtual SIZE EstimateText(SIZE /*available*/) { return SIZE{0, 0}; }
  virtual RECT GetMargin() const { return margin_; }
  virtual void SetMargin(RECT margin, bool need_dpi_scale = true);
  virtual bool IsPointInWithScrollOffset(POINT point) const;

  // --- Tooltip, cursor, data ---
  virtual CursorType GetCursorType() const { return cursor_type_; }
  void SetCursorType(CursorType type) { cursor_type_ = type; }
  virtual std::wstring GetToolTipText() const;
  virtual std::string GetUTF8ToolTipText() const;
  // Every "<n>" becomes a line break.
  virtual void SetToolTipText(const std::wstring& text);
  virtual void SetUTF8ToolTipText(const std::string& text);
  virtual void SetToolTipTextId(const std::wstring& id);
  virtual void SetUTF8ToolTipTextId(const std::string& id);
  virtual void SetToolTipWidth(int width);  // scaled
  virtual int GetToolTipWidth() const { return tooltip_width_; }
  virtual bool IsContextMenuUsed() const { return context_menu_used_; }
  virtual void SetContextMenuUsed(bool used) { context_menu_used_ = used; }
  virtual std::wstring GetDataID() const { return data_id_; }
  virtual std::string GetUTF8DataID() const;
  virtual void SetDataID(const std::wstring& id) { data_id_ = id; }
  virtual void SetUTF8DataID(const std::string& id);
  virtual UserDataBase* GetUserDataBase() const { return user_data_.get(); }
  virtual void SetUserDataBase(UserDataBase* data) { user_data_.reset(data); }  // takes it

  // --- Visibility, enabled state, focus ---
  // Shows or hides with the switched-on fade animations (plain show/hide without any).
  virtual void SetFadeVisible(bool visible);
  virtual void SetInternVisible(bool visible);
  virtual void SetVisible(bool visible);
  virtual bool IsEnabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);
  virtual bool IsMouseEnabled() const { return mouse_enabled_; }
  virtual void SetMouseEnabled(bool enabled) { mouse_enabled_ = enabled; }
  virtual bool IsKeyboardEnabled() const { return keyboard_enabled_; }
  virtual void SetKeyboardEnabled(bool enabled) { keyboard_enabled_ = enabled; }
  virtual bool IsFocused() const { return focused_; }
  virtual void SetFocus();  // ignored with nofocus
  virtual bool IsMouseFocused() const { return mouse_focused_; }
  virtual void SetMouseFocused(bool focused) { mouse_focused_ = focused; }
  virtual bool IsActivatable() const { return IsVisible() && IsEnabled(); }
  virtual void Activate() {}
  virtual Control* FindControl(const FindControlPredicate& predicate, void* data, UINT flags,
                               POINT scroll_pos = POINT{0, 0});

  // --- Events ---
  virtual void HandleMessageTemplate(EventArgs& args);
  // Builds an EventArgs about this control and dispatches it. A mouse point of (0, 0) stands
  // for the window's last mouse point.
  void SendEvent(EventType type, WPARAM wparam = 0, LPARAM lparam = 0, wchar_t key = 0,
                 POINT mouse_point = POINT{0, 0});
  void AttachEvent(EventType type, const EventHandler& handler);
  void AttachXmlEvent(EventType type, const EventHandler& handler);
  void AttachClick(const EventHandler& handler) { AttachEvent(kEventClick, handler); }
  void DetachEvent(EventType type);

  // --- Attributes ---
  virtual bool HasHotState();
  virtual void SetAttribute(const std::wstring& name, const std::wstring& value);
  // Applies a class string's attributes: each class name, the global class first, else the
  // window's. Classes naming classes nest at most kMaxClassDepth deep; deeper ones are skipped.
  void SetClass(const std::wstring& classes);
  static constexpr int kMaxClassDepth = 8;
  // name="value" items, applied in order.
  void ApplyAttributeList(const std::wstring& attribute_list);

  // --- Painting ---
  virtual void AlphaPaint(IRenderContext* context, const RECT& dirty);
  virtual void Paint(IRenderContext* context, const RECT& dirty);
  virtual void PaintChild(IRenderContext* /*context*/, const RECT& /*dirty*/) {}
  virtual void StartGifPlay();
  virtual void StopGifPlay();
  virtual void ClearImageCache();

  // --- Looks ---
  std::wstring GetBkColor() const { return bk_color_; }
  void SetBkColor(const std::wstring& color);
  std::wstring GetStateColor(ControlStateType state) const;
  void SetStateColor(ControlStateType state, const std::wstring& color);
  std::wstring GetBkImage() const { return bk_image_.attribute.image_string; }
  void SetBkImage(const std::wstring& image_string);
  std::wstring GetStateImage(ControlStateType state) const;
  void SetStateImage(ControlStateType state, const std::wstring& image_string);
  std::wstring GetForeStateImage(ControlStateType state) const;
  void SetForeStateImage(ControlStateType state, const std::wstring& image_string);
  ControlStateType GetState() const { return state_; }
  void SetState(ControlStateType state);
  std::wstring GetBorderColor() const { return border_color_; }
  void SetBorderColor(const std::wstring& color);
  int GetBorderSize() const { return border_size_; }
  void SetBorderSize(int size);  // scaled; resets the per-side sizes
  RECT GetBorderSizes() const { return border_sizes_; }
  void SetBorderSize(RECT sizes);  // per side, scaled
  SIZE GetBorderRound() const { return border_round_; }
  void SetBorderRound(SIZE round);  // scaled
  int GetAlpha() const { return alpha_; }
  void SetAlpha(int alpha);
  int GetHotAlpha() const { return hot_alpha_; }
  void SetHotAlpha(int alpha);
  POINT GetRenderOffset() const { return render_offset_; }
  void SetRenderOffset(POINT offset);
  void SetRenderOffsetX(int x);
  void SetRenderOffsetY(int y);
  bool IsNoFocus() const { return no_focus_; }
  void SetNoFocus() { no_focus_ = true; }
  bool IsClip() const { return clip_; }
  void SetClip(bool clip) { clip_ = clip; }
  bool IsReceivePointerMsg() const { return receive_pointer_; }
  void SetReceivePointerMsg(bool receive) { receive_pointer_ = receive; }
  AnimationManager& GetAnimationManager() { return animation_manager_; }

  // Draws image into the paint rect: modifier (an image string) is parsed over a copy of its
  // attribute; fade -1 takes the attribute's own. Returns whether something was drawn.
  bool DrawImage(IRenderContext* context, Image& image, const std::wstring& modifier = L"",
                 int fade = -1);

 protected:
  // Default processing of an event, ending with bubbling to the parent.
  virtual void HandleMessage(EventArgs& args);
  virtual bool MouseEnter(EventArgs& args);
  virtual bool MouseLeave(EventArgs& args);
  virtual bool ButtonDown(EventArgs& args);
  virtual bool ButtonUp(EventArgs& args);

  virtual void PaintBkColor(IRenderContext* context);
  virtual void PaintBkImage(IRenderContext* context);
  virtual void PaintStatusColor(IRenderContext* context);
  virtual void PaintStatusImage(IRenderContext* context);
  virtual void PaintText(IRenderContext* /*context*/) {}
  virtual void PaintBorder(IRenderContext* context);

  // Loads the image (relative paths below the window's skin folder) unless it is loaded.
  bool LoadImage(Image& image);
  // A change of an image asks for a relayout when the size depends on it, else a repaint.
  void ImageChanged();
  // The state image of a set ("bk" or "fore"), or null when none is set.
  Image* GetStateImageObject(const std::wstring& set, ControlStateType state) const;
  void SetStateImageOf(const std::wstring& set, ControlStateType state,
                       const std::wstring& image_string);
  void PaintStateImageSet(IRenderContext* context, const std::wstring& set);
  // Whether control is this control or one of its descendants.
  bool Contains(const Control* control) const;

  // Handler maps: plain (code) and markup-declared.
  EventMap on_event_;
  EventMap on_xml_event_;

  std::unique_ptr<UserDataBase> user_data_;
  bool context_menu_used_ = false;
  bool enabled_ = true;
  bool mouse_enabled_ = true;
  bool keyboard_enabled_ = true;
  bool focused_ = false;
  bool mouse_focused_ = false;
  bool no_focus_ = false;
  bool clip_ = true;
  bool receive_pointer_ = true;
  int border_size_ = 0;
  int tooltip_width_ = 300;
  int alpha_ = 255;
  int hot_alpha_ = 0;
  SIZE estimate_size_ = {0, 0};
  POINT render_offset_ = {0, 0};
  SIZE border_round_ = {0, 0};
  RECT margin_ = {0, 0, 0, 0};
  RECT paint_rect_ = {0, 0, 0, 0};
  RECT border_sizes_ = {0, 0, 0, 0};
  CursorType cursor_type_ = kCursorArrow;
  ControlStateType state_ = kControlStateNormal;
  std::wstring tooltip_text_;
  std::wstring tooltip_text_id_;
  std::wstring data_id_;
  std::wstring bk_color_;
  std::map<ControlStateType, std::wstring> state_colors_;
  Image bk_image_;
  // "bk" (background) and "fore" (foreground) sets, each state -> image.
  std::map<std::wstring, std::map<ControlStateType, std::unique_ptr<Image>>> state_images_;
  std::wstring border_color_;
  // The manager drives the control through a small adapter rather than a second base class:
  // the two interfaces share method names (SetAlpha, SetVisible, EstimateSize).
  std::unique_ptr<AnimationTarget> animation_target_;
  AnimationManager animation_manager_;
  std::unique_ptr<nbase::WeakCallbackFlag> gif_timer_flag_;
  // Off-screen surface for alpha below 255 and for the cache.
  std::unique_ptr<IRenderContext> render_context_;

 private:
  friend class ControlAnimationTarget;  // reads the control's own visibility

  // Brings render_context_ (made or resized as needed) up to date with this control, and its
  // children when asked; false when there is no surface to paint into.
  bool PaintOffscreen(bool with_children);
  // Paint (when paint_self) and the children, clipped to the control and shifted by the render
  // offset.
  void PaintClipped(IRenderContext* context, const RECT& dirty, bool paint_self,
                    bool paint_children);
  bool IsHotFadeOn() const;

  int class_depth_ = 0;  // nesting of class applications in progress
};

}  // namespace ui

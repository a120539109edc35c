#pragma once

#include <memory>
#include <vector>

#include "ui/box/hlayout.h"
#include "ui/box/layout.h"
#include "ui/box/tile_layout.h"
#include "ui/box/vlayout.h"
#include "ui/control/control.h"

namespace ui {

// A container: owns an ordered list of children and the layout that places them.
class Box : public Control {
 public:
  // Takes the layout (a plain overlapping Layout when null).
  explicit Box(Layout* layout = nullptr);
  ~Box() override;

  // Control overrides.
  void SetWindow(Window* window, Box* parent, bool init = true) override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void SetPos(RECT rect) override;
  SIZE EstimateSize(SIZE available) override;
  void PaintChild(IRenderContext* context, const RECT& dirty) override;
  void SetVisible(bool visible) override;
  void SetInternVisible(bool visible) override;
  void SetEnabled(bool enabled) override;
  Control* FindControl(const FindControlPredicate& predicate, void* data, UINT flags,
                       POINT scroll_pos = POINT{0, 0}) override;
  void HandleMessageTemplate(EventArgs& args) override;
  void ClearImageCache() override;

  virtual int FindSelectable(int index, bool forward = true) const;
  virtual Control* GetItemAt(size_t index) const;  // null when out of range
  virtual int GetItemIndex(Control* control) const;  // -1 when absent
  virtual bool SetItemIndex(Control* control, size_t index);
  virtual size_t GetCount() const { return items_.size(); }
  virtual bool Add(Control* control);  // takes ownership when auto-destroy is on
  virtual bool AddAt(Control* control, size_t index);
  virtual bool Remove(Control* control);
  virtual bool RemoveAt(size_t index);
  virtual void RemoveAll();
  virtual bool IsAutoDestroy() const { return auto_destroy_; }
  virtual void SetAutoDestroy(bool auto_destroy) { auto_destroy_ = auto_destroy; }
  virtual bool IsDelayedDestroy() const { return delay_destroy_; }
  virtual void SetDelayedDestroy(bool delay) { delay_destroy_ = delay; }
  virtual bool IsMouseChildEnabled() const { return mouse_child_enabled_; }
  virtual void SetMouseChildEnabled(bool enabled) { mouse_child_enabled_ = enabled; }
  virtual Layout* GetLayout() const { return layout_.get(); }
  virtual void ReSetLayout(Layout* layout);  // takes it
  virtual RECT GetPaddingPos() const;  // the control rect minus the padding

  // Handlers for events of descendants (code and markup).
  void AttachBubbledEvent(EventType type, const EventHandler& handler);
  void AttachXmlBubbledEvent(EventType type, const EventHandler& handler);

 protected:
  // Deletes a removed child when the box owns it: through the window's deferred clean-up when
  // delayed destroy is on and there is a window, else at once.
  void DestroyChild(Control* control);

  // Handlers of events whose sender is a descendant: code and markup.
  EventMap on_bubbled_event_;
  EventMap on_xml_bubbled_event_;
  std::unique_ptr<Layout> layout_;
  bool auto_destroy_ = true;
  bool delay_destroy_ = true;
  bool mouse_child_enabled_ = true;
  std::vector<Control*> items_;  // owned when auto_destroy_
};

// Boxes with a fixed kind of layout, as skins name them.
class HBox : public Box {
 public:
  HBox() : Box(new HLayout) {}
};

class VBox : public Box {
 public:
  VBox() : Box(new VLayout) {}
};

class TileBox : public Box {
 public:
  TileBox() : Box(new TileLayout) {}
};

}  // namespace ui

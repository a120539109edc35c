#pragma once

#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ui/control/control.h"
#include "ui/core/window.h"

namespace ui_test {

// A stand-in for the window base in tests of controls and boxes: no native window, records the
// repaint and relayout requests it gets, and hands NotifyControl to the control's dispatch the
// way the real window does.
class TestWindow : public ui::Window {
 public:
  HWND GetHWND() const override { return nullptr; }
  void Invalidate(const RECT& rect) override { invalidated.push_back(rect); }
  void NeedUpdate() override { ++need_update_count; }

  bool AttachSubtree(ui::Control* control, ui::Box* /*parent*/) override {
    attached.push_back(control);
    return true;
  }
  void ForgetControl(ui::Control* control) override {
    forgotten.push_back(control);
    if (hover == control) hover = nullptr;
    if (focus == control) focus = nullptr;
  }
  void AddDelayedCleanup(ui::Control* control) override { delayed_cleanup.push_back(control); }

  ui::Control* GetFocus() const override { return focus; }
  void SetFocus(ui::Control* control) override { focus = control; }
  ui::Control* GetHoverControl() const override { return hover; }
  POINT GetLastMousePos() const override { return last_mouse_pos; }

  std::wstring GetResourcePath() const override { return resource_path; }
  std::wstring GetClassAttributes(const std::wstring& name) const override {
    auto found = classes.find(name);
    return found == classes.end() ? std::wstring() : found->second;
  }

  void JoinGroup(const std::wstring& name, ui::Control* control) override {
    std::vector<ui::Control*>& members = groups[name];
    if (std::find(members.begin(), members.end(), control) == members.end()) {
      members.push_back(control);
    }
  }
  void LeaveGroup(const std::wstring& name, ui::Control* control) override {
    auto found = groups.find(name);
    if (found == groups.end()) return;
    std::vector<ui::Control*>& members = found->second;
    members.erase(std::remove(members.begin(), members.end(), control), members.end());
    if (members.empty()) groups.erase(found);
  }
  std::vector<ui::Control*> GroupMembers(const std::wstring& name) const override {
    auto found = groups.find(name);
    return found == groups.end() ? std::vector<ui::Control*>() : found->second;
  }

  void NotifyControl(ui::Control* control, ui::EventType type, WPARAM wparam = 0,
                     LPARAM lparam = 0) override {
    notified.push_back(type);
    ui::EventArgs args = ui::MakeEventArgs(type, control, last_mouse_pos, wparam, lparam);
    control->HandleMessageTemplate(args);
  }

  // What the controls asked for, in order.
  std::vector<RECT> invalidated;
  int need_update_count = 0;
  std::vector<ui::Control*> attached;
  std::vector<ui::Control*> forgotten;
  std::vector<ui::Control*> delayed_cleanup;
  std::vector<ui::EventType> notified;

  // What the controls read; set freely by the test.
  ui::Control* focus = nullptr;
  ui::Control* hover = nullptr;
  POINT last_mouse_pos = {0, 0};
  std::wstring resource_path;
  std::map<std::wstring, std::wstring> classes;  // the window's own classes
  std::map<std::wstring, std::vector<ui::Control*>> groups;  // option groups by name
};

}  // namespace ui_test

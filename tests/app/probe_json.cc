/*
 * Builds and reads the small JSON the installer probe exchanges through files. DescribeWindow
 * writes the window's rects and focus state plus one flat object keyed by control name, filled by
 * DescribeControl walking the control tree depth first. JsonField pulls a single string value back
 * out by text search rather than parsing. The file helpers read a request whole and write a reply
 * through a temporary file.
 */
#include "tests/app/probe_json.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "base/string_util.h"
#include "ui/box/box.h"
#include "ui/control/check_box.h"
#include "ui/control/label.h"
#include "ui/control/rich_edit.h"
#include "ui/core/window.h"

namespace probe {
namespace {

std::string Quote(const std::wstring& text) {
  std::string out = "\"";
  for (char c : nbase::WideToUtf8(text)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      snprintf(escaped, sizeof(escaped), "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string RectJson(const RECT& rect) {
  return "[" + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
         std::to_string(rect.right) + "," + std::to_string(rect.bottom) + "]";
}

std::string Bool(bool value) { return value ? "true" : "false"; }

// Only named controls are written, but unnamed boxes are still descended into. The comma check
// relies on out ending in '{' just after the controls object opens, so the first entry gets no
// comma. Two controls with the same name produce duplicate keys.
void DescribeControl(ui::Control* control, std::string* out) {
  if (!control->GetName().empty()) {
    if (out->back() != '{') *out += ",";
    *out += Quote(control->GetName()) + ":{\"visible\":" + Bool(control->IsVisible()) +
            ",\"enabled\":" + Bool(control->IsEnabled()) +
            ",\"focused\":" + Bool(control->IsFocused()) +
            ",\"rect\":" + RectJson(control->GetPos()) +
            ",\"bkimage\":" + Quote(control->GetBkImage());
    if (auto* box = dynamic_cast<ui::CheckBox*>(control)) {
      *out += ",\"selected\":" + Bool(box->IsSelected());
    }
    if (auto* label = dynamic_cast<ui::Label*>(control)) *out += ",\"text\":" + Quote(label->GetText());
    if (auto* edit = dynamic_cast<ui::RichEdit*>(control)) {
      *out += ",\"text\":" + Quote(edit->GetText()) +
              ",\"fixed_height\":" + std::to_string(edit->GetFixedHeight());
    }
    *out += "}";
  }
  // Children follow the box's own entry, in item order.
  if (auto* box = dynamic_cast<ui::Box*>(control)) {
    for (size_t i = 0; i < box->GetCount(); ++i) DescribeControl(box->GetItemAt(i), out);
  }
}

}  // namespace

std::wstring JsonField(const std::string& json, const std::string& key) {
  size_t at = json.find("\"" + key + "\"");
  if (at == std::string::npos) return std::wstring();
  at = json.find('"', json.find(':', at) + 1);
  if (at == std::string::npos) return std::wstring();
  std::string value;
  for (size_t i = at + 1; i < json.size() && json[i] != '"'; ++i) {
    if (json[i] != '\\' || i + 1 >= json.size()) {
      value += json[i];
      continue;
    }
    char next = json[++i];
    if (next == 'n') {
      value += '\n';
    } else if (next == 'u' && i + 4 < json.size()) {
      std::wstring unit(1, static_cast<wchar_t>(strtol(json.substr(i + 1, 4).c_str(), nullptr, 16)));
      value += nbase::WideToUtf8(unit);
      i += 4;
    } else {
      value += next;
    }
  }
  return nbase::Utf8ToWide(value);
}

std::string DescribeWindow(const ui::Window& window) {
  HWND hwnd = window.GetHWND();
  RECT window_rect = {};
  RECT client = {};
  GetWindowRect(hwnd, &window_rect);
  GetClientRect(hwnd, &client);
  ui::Control* focus = window.GetFocus();
  // The HWND is written as a plain decimal number.
  std::string out = "{\"hwnd\":" + std::to_string(reinterpret_cast<uintptr_t>(hwnd)) +
                    ",\"window_rect\":" + RectJson(window_rect) +
                    ",\"client_rect\":" + RectJson(client) +
                    ",\"enabled\":" + Bool(IsWindowEnabled(hwnd)) +
                    ",\"foreground\":" + Bool(GetForegroundWindow() == hwnd) +
                    ",\"has_focus\":" + Bool(GetFocus() == hwnd) +
                    ",\"focus\":" + Quote(focus != nullptr ? focus->GetName() : L"") +
                    ",\"controls\":{";
  if (window.GetRoot() != nullptr) DescribeControl(window.GetRoot(), &out);
  return out + "}}";
}

// Reads in binary, 4 KB at a time; contents is cleared only once the file has opened, so a failed
// open leaves it untouched, and an empty file still returns true.
bool ReadWholeFile(const std::wstring& path, std::string* contents) {
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (file == nullptr) return false;
  contents->clear();
  char buffer[4096];
  size_t read;
  while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0) contents->append(buffer, read);
  fclose(file);
  return true;
}

bool WriteFileAtomically(const std::wstring& path, const std::string& contents) {
  std::wstring temporary = path + L".tmp";
  FILE* file = _wfopen(temporary.c_str(), L"wb");
  if (file == nullptr) return false;
  bool written = fwrite(contents.data(), 1, contents.size(), file) == contents.size();
  fclose(file);
  // The rename happens only when every byte was written, and it replaces any existing file at
  // path.
  return written && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace probe

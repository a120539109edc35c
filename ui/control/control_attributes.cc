// Every attribute a plain control understands, in one table.

#include <cwctype>
#include <map>

#include "ui/control/control.h"
#include "ui/control/number_list.h"
#include "ui/core/dpi_manager.h"

namespace ui {

namespace {

// Converts a markup length to the current DPI through the DpiManager singleton; only the
// attributes whose setters take values as given call it in this table.
int Scale(int value) { return DpiManager::GetInstance()->ScaleInt(value); }

// Turns a width or height text into a size rule: the keywords "stretch" and "auto" become the
// sentinels -1 and -2, and anything else goes to ReadInt, so "120" gives 120. The keywords are
// compared exactly, so "Auto" is read as a number.
int ReadDimension(const std::wstring& value) {
  if (value == L"stretch") return kDimensionStretch;
  if (value == L"auto") return kDimensionAuto;
  return ReadInt(value);
}

}  // namespace

// Dispatches one markup attribute to its setter through a name-keyed table. The table is a
// function-local static, so it is built once, on the first call, and shared by every control. Its
// entries are capture-free lambdas, which is what lets them convert to the plain Setter function
// pointer. Names are compared exactly and case-sensitively.
void Control::SetAttribute(const std::wstring& name, const std::wstring& value) {
  using Setter = void (*)(Control* control, const std::wstring& value);
  // Lambdas written inside a member function may reach the protected members.
  static const std::map<std::wstring, Setter> kSetters = {
      {L"class", [](Control* c, const std::wstring& v) { c->SetClass(v); }},
      {L"halign",
       [](Control* c, const std::wstring& v) {
         // Three independent tests rather than an else chain. At most one can match, and a value
         // that matches none, such as "middle", leaves the current alignment as it was.
         if (v == L"left") c->SetHorAlignType(kHorAlignLeft);
         if (v == L"center") c->SetHorAlignType(kHorAlignCenter);
         if (v == L"right") c->SetHorAlignType(kHorAlignRight);
       }},
      {L"valign",
       [](Control* c, const std::wstring& v) {
         // Same scheme as halign: an unknown word is ignored, and the earlier vertical alignment
         // is kept.
         if (v == L"top") c->SetVerAlignType(kVerAlignTop);
         if (v == L"center") c->SetVerAlignType(kVerAlignCenter);
         if (v == L"bottom") c->SetVerAlignType(kVerAlignBottom);
       }},
      {L"margin", [](Control* c, const std::wstring& v) { c->SetMargin(ReadRect(v), true); }},
      {L"bkcolor", [](Control* c, const std::wstring& v) { c->SetBkColor(SkipLeadingSpace(v)); }},
      {L"bkcolor1", [](Control* c, const std::wstring& v) { c->SetBkColor(SkipLeadingSpace(v)); }},
      {L"bordersize",
       [](Control* c, const std::wstring& v) {
         // A value with no comma is one size for every side; the header says that setter also
         // resets the per-side sizes. With a comma the value is read as four sides. For example,
         // "2" calls SetBorderSize(2), while "1,0,1,0" builds a RECT and calls the per-side
         // overload.
         if (v.find(L',') == std::wstring::npos) {
           c->SetBorderSize(ReadInt(v));
         } else {
           c->SetBorderSize(ReadRect(v));
         }
       }},
      {L"borderround", [](Control* c, const std::wstring& v) { c->SetBorderRound(ReadSize(v)); }},
      {L"width",
       [](Control* c, const std::wstring& v) { c->SetFixedWidth(ReadDimension(v), true, true); }},
      {L"height",
       [](Control* c, const std::wstring& v) { c->SetFixedHeight(ReadDimension(v), true, true); }},
      {L"maxwidth", [](Control* c, const std::wstring& v) { c->SetMaxWidth(ReadDimension(v)); }},
      {L"maxheight", [](Control* c, const std::wstring& v) { c->SetMaxHeight(ReadDimension(v)); }},
      {L"minwidth", [](Control* c, const std::wstring& v) { c->SetMinWidth(ReadInt(v)); }},
      {L"minheight", [](Control* c, const std::wstring& v) { c->SetMinHeight(ReadInt(v)); }},
      {L"state",
       [](Control* c, const std::wstring& v) {
         // A state given in markup shows at once, without a fade.
         if (v == L"normal") {
           // Normal and hot also set the hot alpha to its end value, 0 or 255, so the hot overlay
           // matches the state at once instead of fading in or out.
           c->SetState(kControlStateNormal);
           c->SetHotAlpha(0);
         } else if (v == L"hot") {
           c->SetState(kControlStateHot);
           c->SetHotAlpha(255);
         } else if (v == L"pushed") {
           // Pushed and disabled leave the hot alpha as it was. An unrecognised state word changes
           // neither the state nor the alpha.
           c->SetState(kControlStatePushed);
         } else if (v == L"disabled") {
           c->SetState(kControlStateDisabled);
         }
       }},
      {L"cursortype",
       [](Control* c, const std::wstring& v) {
         // An unknown cursor word keeps the previous cursor type, which starts as the arrow.
         if (v == L"arrow") c->SetCursorType(kCursorArrow);
         if (v == L"hand") c->SetCursorType(kCursorHand);
         if (v == L"ibeam") c->SetCursorType(kCursorIbeam);
       }},
      {L"renderoffset",
       [](Control* c, const std::wstring& v) {
         // The point is read in unscaled markup units, and each coordinate is passed through Scale
         // before SetRenderOffset is called.
         POINT offset = ReadPoint(v);
         c->SetRenderOffset(POINT{Scale(offset.x), Scale(offset.y)});
       }},
      {L"normalcolor",
       [](Control* c, const std::wstring& v) { c->SetStateColor(kControlStateNormal, v); }},
      {L"hotcolor", [](Control* c, const std::wstring& v) { c->SetStateColor(kControlStateHot, v); }},
      {L"pushedcolor",
       [](Control* c, const std::wstring& v) { c->SetStateColor(kControlStatePushed, v); }},
      {L"disabledcolor",
       [](Control* c, const std::wstring& v) { c->SetStateColor(kControlStateDisabled, v); }},
      {L"bordercolor", [](Control* c, const std::wstring& v) { c->SetBorderColor(v); }},
      {L"leftbordersize",
       [](Control* c, const std::wstring& v) {
         // The per-side fields are written directly and scaled here, rather than through a setter.
         // As a result, border_size_ keeps its earlier value, and only a repaint is asked for, not
         // a relayout.
         c->border_sizes_.left = Scale(ReadInt(v));
         c->Invalidate();
       }},
      {L"topbordersize",
       [](Control* c, const std::wstring& v) {
         // Same as leftbordersize, for the top side.
         c->border_sizes_.top = Scale(ReadInt(v));
         c->Invalidate();
       }},
      {L"rightbordersize",
       [](Control* c, const std::wstring& v) {
         // Same as leftbordersize, for the right side.
         c->border_sizes_.right = Scale(ReadInt(v));
         c->Invalidate();
       }},
      {L"bottombordersize",
       [](Control* c, const std::wstring& v) {
         // Same as leftbordersize, for the bottom side.
         c->border_sizes_.bottom = Scale(ReadInt(v));
         c->Invalidate();
       }},
      {L"bkimage", [](Control* c, const std::wstring& v) { c->SetBkImage(v); }},
      {L"normalimage",
       [](Control* c, const std::wstring& v) { c->SetStateImage(kControlStateNormal, v); }},
      {L"hotimage", [](Control* c, const std::wstring& v) { c->SetStateImage(kControlStateHot, v); }},
      {L"pushedimage",
       [](Control* c, const std::wstring& v) { c->SetStateImage(kControlStatePushed, v); }},
      {L"disabledimage",
       [](Control* c, const std::wstring& v) { c->SetStateImage(kControlStateDisabled, v); }},
      {L"forenormalimage",
       [](Control* c, const std::wstring& v) { c->SetForeStateImage(kControlStateNormal, v); }},
      {L"forehotimage",
       [](Control* c, const std::wstring& v) { c->SetForeStateImage(kControlStateHot, v); }},
      {L"forepushedimage",
       [](Control* c, const std::wstring& v) { c->SetForeStateImage(kControlStatePushed, v); }},
      {L"foredisabledimage",
       [](Control* c, const std::wstring& v) { c->SetForeStateImage(kControlStateDisabled, v); }},
      {L"name", [](Control* c, const std::wstring& v) { c->SetName(v); }},
      {L"tooltiptext", [](Control* c, const std::wstring& v) { c->SetToolTipText(v); }},
      {L"tooltiptextid", [](Control* c, const std::wstring& v) { c->SetToolTipTextId(v); }},
      {L"dataid", [](Control* c, const std::wstring& v) { c->SetDataID(v); }},
      {L"enabled", [](Control* c, const std::wstring& v) { c->SetEnabled(ReadBool(v)); }},
      {L"mouse", [](Control* c, const std::wstring& v) { c->SetMouseEnabled(ReadBool(v)); }},
      {L"keyboard", [](Control* c, const std::wstring& v) { c->SetKeyboardEnabled(ReadBool(v)); }},
      {L"visible", [](Control* c, const std::wstring& v) { c->SetVisible(ReadBool(v)); }},
      {L"fadevisible", [](Control* c, const std::wstring& v) { c->SetFadeVisible(ReadBool(v)); }},
      {L"float", [](Control* c, const std::wstring& v) { c->SetFloat(ReadBool(v)); }},
      {L"menu", [](Control* c, const std::wstring& v) { c->SetContextMenuUsed(ReadBool(v)); }},
      {L"cache", [](Control* c, const std::wstring& v) { c->SetUseCache(ReadBool(v)); }},
      {L"nofocus", [](Control* c, const std::wstring&) { c->SetNoFocus(); }},
      {L"alpha", [](Control* c, const std::wstring& v) { c->SetAlpha(ReadInt(v)); }},
      {L"fadealpha",
       [](Control* c, const std::wstring& v) { c->animation_manager_.SetFadeAlpha(ReadBool(v)); }},
      {L"fadehot",
       [](Control* c, const std::wstring& v) { c->animation_manager_.SetFadeHot(ReadBool(v)); }},
      {L"fadewidth",
       [](Control* c, const std::wstring& v) { c->animation_manager_.SetFadeWidth(ReadBool(v)); }},
      {L"fadeheight",
       [](Control* c, const std::wstring& v) { c->animation_manager_.SetFadeHeight(ReadBool(v)); }},
      {L"fadeinoutxfromleft",
       [](Control* c, const std::wstring& v) {
         // The second argument picks the starting edge, as the attribute name says. For the
         // horizontal fade, false means from the left and true means from the right.
         c->animation_manager_.SetFadeInOutX(ReadBool(v), false);
       }},
      {L"fadeinoutxfromright",
       [](Control* c, const std::wstring& v) {
         // The same horizontal fade as above, with true selecting the right edge as the start.
         c->animation_manager_.SetFadeInOutX(ReadBool(v), true);
       }},
      {L"fadeinoutyfromtop",
       [](Control* c, const std::wstring& v) {
         // For the vertical fade, false means the fade starts from the top.
         c->animation_manager_.SetFadeInOutY(ReadBool(v), false);
       }},
      {L"fadeinoutyfrombottom",
       [](Control* c, const std::wstring& v) {
         // True selects the bottom edge for the vertical fade.
         c->animation_manager_.SetFadeInOutY(ReadBool(v), true);
       }},
      {L"receivepointer",
       [](Control* c, const std::wstring& v) { c->SetReceivePointerMsg(ReadBool(v)); }},
  };
  // A name missing from the table, including an empty name, does nothing and reports no error, so
  // a misspelled attribute in markup has no effect.
  auto found = kSetters.find(name);
  if (found != kSetters.end()) found->second(this, value);
}

}  // namespace ui

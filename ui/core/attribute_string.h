#pragma once

#include <functional>
#include <string>

namespace ui {

using AttributeSink = std::function<void(const std::wstring& name, const std::wstring& value)>;

// Applies an attribute string: name="value" items separated by single spaces (class values and
// the strings the framework generates). Each complete pair goes to apply at once, in order.
// Parsing stops at a name without '="', at a value without its closing quote, and after a
// closing quote that is not followed by one space and more text; a second space becomes part
// of the next name (which then matches no attribute).
void ParseAttributeString(const std::wstring& text, const AttributeSink& apply);

}  // namespace ui

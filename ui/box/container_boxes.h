#pragma once

#include "ui/box/box.h"

namespace ui {

// A box whose children overlap, each placed by its own size, margin and alignment; skins use it
// for pages stacked in one place and switch them by visibility.
class TabBox : public Box {};

// The box that wraps a window's root while the window draws its own shadow: the shadow image is
// its background, the shadow corners its padding.
class ShadowBox : public Box {};

}  // namespace ui

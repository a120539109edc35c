#pragma once

#include "ui/control/progress.h"

namespace ui {

// A progress bar a skin names as a slider: it shows its value the same way (no thumb, no
// dragging).
class Slider : public Progress {};

}  // namespace ui

// Helpers shared by the test programs of windows and controls.
#pragma once

#include <cstdint>

#include "platform/gfx/Color.h"
#include "platform/ui/Controls.h"

namespace kivtest {

// Paints what is invalid, then reads the pixel at (x, y) of `control`'s
// client area from its form's surface; -1 when the control has no form or
// the point lies outside the surface.
plat::TColor ControlPixel(plat::TControl* control, int32_t x, int32_t y);

}  // namespace kivtest

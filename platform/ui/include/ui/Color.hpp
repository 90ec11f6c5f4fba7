#pragma once
// The toolkit's colour is gfx's.

#include "gfx/Color.hpp"

namespace ui {
using gfx::Color;
} // namespace ui

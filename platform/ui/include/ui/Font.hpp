#pragma once
// The toolkit's font is gfx's.

#include "gfx/Font.hpp"

namespace ui {
using gfx::Font;
} // namespace ui

#pragma once
// The toolkit speaks of points, sizes and rectangles by these names; they live in gfx.

#include "gfx/Geometry.hpp"

namespace ui {
using gfx::EdgeInsets;
using gfx::Point;
using gfx::Rect;
using gfx::Size;
using gfx::Transform;
} // namespace ui

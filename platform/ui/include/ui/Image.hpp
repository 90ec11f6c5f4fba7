#pragma once
// The toolkit's bitmap image is gfx's.

#include "gfx/Image.hpp"
#include "ui/Color.hpp"
#include "ui/Geometry.hpp"

namespace ui {
using gfx::Image;
using gfx::ImagePtr;
using gfx::PixelSize;
using gfx::ResizeMode;
} // namespace ui

#pragma once
// The toolkit writes numbers with gfx's locale-independent formatter.

#include "gfx/Format.hpp"

namespace ui {
using gfx::formatNumber;
} // namespace ui

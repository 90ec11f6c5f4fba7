#pragma once
// The screens' name for the web-colour parser, which lives below the services in gfx.

#include "gfx/WebColor.hpp"

using UIColorUIColor_WebColor = gfx::WebColor;
using UIColorWebColor = gfx::WebColor;

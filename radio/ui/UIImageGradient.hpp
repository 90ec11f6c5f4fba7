#pragma once
// Two-colour gradient images at the main screen's scale.

#include "ui/Color.hpp"
#include "ui/Image.hpp"

class UIImageGradient {
public:
    // Top colour at y = 0 to the bottom colour at y = height, the same across the width.
    static ui::ImagePtr gradientImageFromTopColor(const ui::Color& top, const ui::Color& bottom,
                                                  ui::Size withSize);
    // Left colour at x = 0 to the right colour at x = width.
    static ui::ImagePtr gradientImageFromLeftColor(const ui::Color& left, const ui::Color& right,
                                                   ui::Size withSize);
};

#pragma once
// The drawing properties a view's layer carries beyond the view's own: border, corners, shadow,
// mask and the rasterise flag. The renderer reads them; nothing here draws.

#include "ui/Color.hpp"
#include "ui/Geometry.hpp"

#include <memory>

namespace ui {

class View;

enum Corner : unsigned {
    CornerTopLeft = 1,
    CornerTopRight = 2,
    CornerBottomLeft = 4,
    CornerBottomRight = 8,
    AllCorners = 15,
};

struct Layer {
    double borderWidth = 0;
    Color borderColor = Color::black();
    double cornerRadius = 0;
    unsigned maskedCorners = AllCorners; // which corners cornerRadius rounds
    Color shadowColor = Color::black();
    Size shadowOffset{0, -3};
    double shadowOpacity = 0;
    double shadowRadius = 3;
    // Only the alpha of the mask view's rendering counts; it is laid out in this view's bounds.
    std::shared_ptr<View> mask;
    bool shouldRasterize = false;
    double rasterizationScale = 1;

    // How far the shadow reaches beyond what casts it (0 without a shadow).
    double shadowSpread() const {
        if (shadowOpacity <= 0) return 0;
        double dx = shadowOffset.width < 0 ? -shadowOffset.width : shadowOffset.width;
        double dy = shadowOffset.height < 0 ? -shadowOffset.height : shadowOffset.height;
        return shadowRadius + (dx > dy ? dx : dy);
    }
};

} // namespace ui

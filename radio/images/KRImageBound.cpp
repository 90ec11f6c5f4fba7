/*
 * Turns a view or the screen into a bound in points and decodes within it, converting to pixels
 * with the main screen's scale.
 */
#include "radio/images/KRImageBound.hpp"

#include "ui/Screen.hpp"

#include <algorithm>
#include <cmath>

KRImageBound KRImageBound::screenWide() {
    return fitting({ui::Screen::main().bounds().width(), 0});
}

KRImageBound KRImageBound::screenSquare() {
    const double width = ui::Screen::main().bounds().width();
    return filling({width, width});
}

KRImageBound KRImageBound::forView(const ui::View& view) {
    const ui::Size size = view.bounds().size;
    // The negated test also catches NaN and negative sides, so a view not yet laid out falls back
    // to screen width.
    if (!(size.width > 0) || !(size.height > 0)) return screenWide();
    const auto mode = view.contentMode();
    return {size, mode == ui::ContentMode::AspectFill || mode == ui::ContentMode::ScaleToFill};
}

ui::PixelSize KRImageBound::pixels() const {
    const double scale = ui::Screen::main().scale();
    auto side = [scale](double length) {
        // 58.5 points at scale 3 gives ceil(175.5) = 176 pixels; a side of 0 stays 0, the free
        // side.
        if (!(length > 0)) return 0;
        return static_cast<int>(std::min<double>(std::ceil(length * scale), ui::Image::MaxPixelDimension));
    };
    return {side(points.width), side(points.height)};
}

ui::ImagePtr KRImageBound::decode(std::span<const std::uint8_t> bytes) const {
    return cover ? ui::Image::decodeToCover(bytes, 1.0, pixels()) : ui::Image::decode(bytes, 1.0, pixels());
}

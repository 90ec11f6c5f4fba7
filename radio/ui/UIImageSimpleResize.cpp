/*
 * Resizes images by stretching them into a size rounded down to whole points, at the main screen's
 * scale, as an opaque image or one that keeps transparency.
 */
#include "radio/ui/UIImageSimpleResize.hpp"

#include "ui/Screen.hpp"

#include <cmath>

namespace {
ui::ImagePtr resize(const ui::Image& image, ui::Size size, bool opaque) {
    // Example: 10.7 by 20.2 becomes 10 by 20.
    ui::Size whole{std::floor(size.width), std::floor(size.height)};
    return image.resized(whole, ui::ResizeMode::Stretch, ui::Screen::main().scale(), opaque);
}
} // namespace

ui::ImagePtr UIImageSimpleResize::simpleResizeWithAlphaToSize(const ui::Image& image, ui::Size size) {
    return resize(image, size, false);
}

ui::ImagePtr UIImageSimpleResize::simpleResizeToSize(const ui::Image& image, ui::Size size) {
    return resize(image, size, true);
}

ui::ImagePtr UIImageSimpleResize::simpleResizeWithAlphaToScale(const ui::Image& image, double scale) {
    ui::Size s = image.size();
    // Example: a 30 by 20 image at 0.33 gives 9.9 and 6.6, rounded up to 10 by 7, which the floor
    // in resize then keeps.
    return resize(image, {std::ceil(s.width * scale), std::ceil(s.height * scale)}, false);
}

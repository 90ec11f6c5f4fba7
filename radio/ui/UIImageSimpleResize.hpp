#pragma once
// Redrawing an image at a new size (the whole image into the rectangle, aspect ratio not kept) at
// the main screen's scale; sizes are rounded down to whole points.

#include "ui/Image.hpp"

class UIImageSimpleResize {
public:
    static ui::ImagePtr simpleResizeWithAlphaToSize(const ui::Image& image, ui::Size size);
    // Into an opaque image (transparent parts turn black).
    static ui::ImagePtr simpleResizeToSize(const ui::Image& image, ui::Size size);
    // The image size times the factor, rounded up to whole points.
    static ui::ImagePtr simpleResizeWithAlphaToScale(const ui::Image& image, double scale);
};

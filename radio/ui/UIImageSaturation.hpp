#pragma once
// Colour filters on images.

#include "ui/Image.hpp"

class UIImageSaturation {
public:
    // Saturation 0 is grey, 1 the image as it is, above 1 stronger colours.
    static ui::ImagePtr imageDesaturated(const ui::Image& image, double saturation);
    // Grey, then a Gaussian blur of radius 3 points over the blur's whole extent (the image grows
    // by three radii on each side).
    static ui::ImagePtr imageBlurred(const ui::Image& image);
};

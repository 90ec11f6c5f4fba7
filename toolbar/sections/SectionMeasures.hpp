#pragma once
// Measures the section kinds share: the tablet rule for a value, and the size of a picture that may
// be missing.

#include "ui/Image.hpp"

namespace sections {

// The phone value, or the tablet value on a tablet.
double byDevice(double phone, double tablet);

// A picture's size in points, 0 by 0 without one.
ui::Size sizeOf(const ui::ImagePtr& image);

} // namespace sections

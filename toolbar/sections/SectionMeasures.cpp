/*
 * ui::isTablet picks between the two values, and a null picture measures 0 by 0 instead of being
 * dereferenced.
 */
#include "toolbar/sections/SectionMeasures.hpp"

#include "ui/Screen.hpp"

namespace sections {

double byDevice(double phone, double tablet) {
    return ui::isTablet() ? tablet : phone;
}

ui::Size sizeOf(const ui::ImagePtr& image) {
    return image ? image->size() : ui::Size{0, 0};
}

} // namespace sections

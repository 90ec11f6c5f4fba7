/*
 * Converts a touch's root-coordinate location into a view's coordinates.
 */
#include "ui/Touch.hpp"

#include "ui/View.hpp"

namespace ui {

Point Touch::locationIn(const View* target) const {
    return target ? target->convertPointFrom(location, nullptr) : location;
}

} // namespace ui

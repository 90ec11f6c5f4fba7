#pragma once
// One finger on the screen. Locations are in the root view's coordinates.

#include "ui/Geometry.hpp"

namespace ui {

class View;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    Point location;       // root coordinates
    Point startLocation;  // where the finger went down
    double timestamp = 0; // seconds, monotonic
    View* view = nullptr; // the view hit when the finger went down

    // The location in a view's coordinates (nullptr: root coordinates).
    Point locationIn(const View* view) const;
};

} // namespace ui

#pragma once
// The main screen's metrics. Headless, so the values are whatever the host (or a test) sets; the
// default is a phone.

#include "ui/Geometry.hpp"

namespace ui {

class Screen {
public:
    // Tablets are told apart by height alone: bounds at least this many points high.
    static constexpr double TabletMinimumHeight = 768;
    static constexpr Size DefaultPhoneSize{320, 568};
    static constexpr double DefaultScale = 2;

    // A copy of the main screen's current metrics.
    static Screen main();
    static void setMain(Size boundsSize, double scale);
    static void resetMain();

    Screen(Size boundsSize, double scale)
        : bounds_({0, 0}, boundsSize)
        , scale_(scale) {}
    Rect bounds() const { return bounds_; }
    double scale() const { return scale_; }
    bool isTablet() const { return bounds_.height() >= TabletMinimumHeight; }

private:
    Rect bounds_;
    double scale_ = DefaultScale;
};

// Shorthand for the tablet rule on the main screen.
inline bool isTablet() {
    return Screen::main().isTablet();
}

// Tests: the main screen has the given metrics for the lifetime of the object.
class ScopedScreen {
public:
    ScopedScreen(Size boundsSize, double scale = Screen::DefaultScale);
    ~ScopedScreen();
    ScopedScreen(const ScopedScreen&) = delete;
    ScopedScreen& operator=(const ScopedScreen&) = delete;

private:
    Screen previous_;
};

} // namespace ui

/*
 * Draws a fixed-size on/off switch as a pill with a round knob and flips its state when a touch
 * ends inside it while enabled. ValueChanged is sent before the base class handles the touch.
 */
#include "ui/Switch.hpp"

#include "gfx/CairoSave.hpp"
#include "ui/Touch.hpp"

namespace ui {

Switch::Switch(const Rect& frame)
    : Control(Rect(frame.origin, {51, 31})) {}

void Switch::touchesEnded(const Touch& touch) {
    // Releasing the finger outside the bounds cancels the toggle.
    bool inside = bounds().contains(touch.locationIn(this));
    if (inside && isEnabled()) {
        on_ = !on_;
        sendActions(ControlEvent::ValueChanged);
    }
    Control::touchesEnded(touch);
}

void Switch::draw(cairo_t* cr) const {
    Rect b = bounds();
    double r = b.height() / 2;
    gfx::CairoSave saved(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, b.minX() + r, b.midY(), r, M_PI / 2, 3 * M_PI / 2);
    cairo_arc(cr, b.maxX() - r, b.midY(), r, 3 * M_PI / 2, M_PI / 2);
    cairo_close_path(cr);
    if (on_)
        cairo_set_source_rgb(cr, 0.3, 0.85, 0.39);
    else
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    cairo_fill(cr);
    // With the default height 31, r is 15.5, so the knob has radius 13.5 and leaves a 2-point rim
    // of track colour.
    cairo_arc(cr, on_ ? b.maxX() - r : b.minX() + r, b.midY(), r - 2, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}

void Switch::describe(std::string& out) const {
    Control::describe(out);
    out += on_ ? " on" : " off";
}

} // namespace ui

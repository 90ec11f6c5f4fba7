/*
 * A spinner view whose style sets its colour and size. It starts hidden and ignores touches.
 * startAnimating shows it, and stopAnimating hides it only while hidesWhenStopped is set. draw
 * paints twelve spokes of rising opacity.
 */
#include "ui/ActivityIndicator.hpp"

#include "gfx/CairoSave.hpp"

#include <cmath>

namespace ui {

namespace {
Color styleColor(ActivityIndicatorStyle style) {
    return style == ActivityIndicatorStyle::Gray ? Color::white(0.5) : Color::whiteColor();
}
Size styleSize(ActivityIndicatorStyle style) {
    return style == ActivityIndicatorStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}
} // namespace

ActivityIndicator::ActivityIndicator(ActivityIndicatorStyle style)
    : View(Rect({0, 0}, styleSize(style)))
    , style_(style)
    , color_(styleColor(style)) {
    setHidden(true);
    setUserInteractionEnabled(false);
}

// Keeps the centre in place while the frame takes the style's size: a 20×20 frame at (0,0)
// switched to WhiteLarge becomes (-8.5, -8.5, 37, 37).
void ActivityIndicator::setStyle(ActivityIndicatorStyle style) {
    style_ = style;
    color_ = styleColor(style);
    Rect f = frame();
    Size size = styleSize(style);
    setFrame({f.midX() - size.width / 2, f.midY() - size.height / 2, size.width, size.height});
    setNeedsDisplay();
}

void ActivityIndicator::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void ActivityIndicator::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

// While stopped, visibility follows the new setting at once; while animating it waits for
// stopAnimating.
void ActivityIndicator::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    if (!animating_) setHidden(hides);
}

Size ActivityIndicator::sizeThatFits(Size) const {
    return styleSize(style_);
}

void ActivityIndicator::draw(cairo_t* cr) const {
    Rect b = bounds();
    // Spokes run from 45% to 90% of this radius with lines a fifth of it wide. Spoke i sits at
    // i×30 degrees, with opacity from 0.25 at i=0 up to 1.0 at i=11.
    double r = std::min(b.width(), b.height()) / 2;
    gfx::CairoSave saved(cr);
    cairo_set_line_width(cr, r * 0.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 12; ++i) {
        double angle = i * M_PI / 6;
        cairo_set_source_rgba(cr, color_.red, color_.green, color_.blue,
                              color_.alpha * (0.25 + 0.75 * i / 11.0));
        cairo_move_to(cr, b.midX() + std::cos(angle) * r * 0.45, b.midY() + std::sin(angle) * r * 0.45);
        cairo_line_to(cr, b.midX() + std::cos(angle) * r * 0.9, b.midY() + std::sin(angle) * r * 0.9);
        cairo_stroke(cr);
    }
}

void ActivityIndicator::describe(std::string& out) const {
    out += animating_ ? " animating" : " stopped";
}

} // namespace ui

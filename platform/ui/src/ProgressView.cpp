/*
 * A horizontal bar that draws a full-width track and, over it, a fill from the left edge
 * proportional to the progress.
 */
#include "ui/ProgressView.hpp"

#include "gfx/CairoSave.hpp"
#include "ui/Format.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

ProgressView::ProgressView(const Rect& frame)
    : View(frame) {}

void ProgressView::setProgress(double progress) {
    // NaN becomes 0 and other values are clamped to [0, 1]; for example, 1.7 becomes 1.
    progress_ = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
}

void ProgressView::draw(cairo_t* cr) const {
    Rect b = bounds();
    gfx::CairoSave saved(cr);
    cairo_set_source_rgba(cr, trackTint_.red, trackTint_.green, trackTint_.blue, trackTint_.alpha);
    cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
    cairo_fill(cr);
    cairo_set_source_rgba(cr, progressTint_.red, progressTint_.green, progressTint_.blue,
                          progressTint_.alpha);
    // The fill width is the bounds width times the progress; for example, 0.25 on a 200-point bar
    // fills 50 points.
    cairo_rectangle(cr, b.x(), b.y(), b.width() * progress_, b.height());
    cairo_fill(cr);
}

void ProgressView::describe(std::string& out) const {
    out += " progress=" + formatNumber(progress_);
}

} // namespace ui

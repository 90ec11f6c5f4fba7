/*
 * Paints the fallback cover with cairo on the first call only and keeps its PNG bytes in a
 * function-local static.
 */
#include "radio/images/KRNoCoverArt.hpp"

#include "ui/Image.hpp"

#include <cairo.h>
#include <cmath>

namespace {

std::string draw() {
    auto image = ui::Image::create(KRNoCoverArt::Size, KRNoCoverArt::Size, 1.0, true);
    // When the image cannot be created the bytes are empty, and that empty string is what every
    // later call returns.
    if (!image) return {};
    cairo_t* cr = cairo_create(image->surface());
    const double size = KRNoCoverArt::Size;
    const double centre = size / 2;
    cairo_set_source_rgb(cr, 0.16, 0.17, 0.20);
    cairo_paint(cr);
    // The record, its grooves and its label.
    cairo_set_source_rgb(cr, 0.07, 0.07, 0.08);
    cairo_arc(cr, centre, centre, size * 0.38, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.5);
    cairo_set_source_rgb(cr, 0.22, 0.22, 0.25);
    // Five grooves, at radii 0.18 to 0.34 of the size (54 to 102 pixels at 300), inside the
    // record's 0.38.
    for (double r = 0.18; r < 0.37; r += 0.04) {
        cairo_arc(cr, centre, centre, size * r, 0, 2 * M_PI);
        cairo_stroke(cr);
    }
    cairo_set_source_rgb(cr, 0.85, 0.33, 0.25);
    cairo_arc(cr, centre, centre, size * 0.12, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.16, 0.17, 0.20);
    cairo_arc(cr, centre, centre, size * 0.02, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_destroy(cr);
    // Marks the surface changed before its pixels are encoded.
    cairo_surface_mark_dirty(image->surface());
    return image->pngData().value_or(std::string());
}

} // namespace

const std::string& KRNoCoverArt::pngData() {
    static const std::string png = draw();
    return png;
}

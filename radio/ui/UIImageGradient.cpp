/*
 * Paints two-colour linear gradients, vertical or horizontal, into new images at the main screen's
 * scale; both public operations share one painter.
 */
#include "radio/ui/UIImageGradient.hpp"

#include "gfx/Cairo.hpp"
#include "ui/Screen.hpp"

namespace {

ui::ImagePtr gradient(const ui::Color& from, const ui::Color& to, ui::Size size, bool vertical) {
    ui::ImagePtr image = ui::Image::create(size, ui::Screen::main().scale());
    // When the image cannot be created, the caller gets nullptr.
    if (!image) return nullptr;
    double scale = image->scale();
    gfx::CairoContext cr(image->surface());
    // Scaling the context lets the pattern use point coordinates while the surface holds pixels;
    // at scale 2 a 10-point height spans 20 pixel rows.
    cairo_scale(cr, scale, scale);
    gfx::CairoPattern pattern(vertical ? cairo_pattern_create_linear(0, 0, 0, size.height)
                                       : cairo_pattern_create_linear(0, 0, size.width, 0));
    cairo_pattern_add_color_stop_rgba(pattern, 0, from.red, from.green, from.blue, from.alpha);
    cairo_pattern_add_color_stop_rgba(pattern, 1, to.red, to.green, to.blue, to.alpha);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    // Flushed so that the drawing is finished before anything reads the surface.
    cairo_surface_flush(image->surface());
    return image;
}

} // namespace

ui::ImagePtr UIImageGradient::gradientImageFromTopColor(const ui::Color& top, const ui::Color& bottom,
                                                        ui::Size withSize) {
    return gradient(top, bottom, withSize, true);
}

ui::ImagePtr UIImageGradient::gradientImageFromLeftColor(const ui::Color& left, const ui::Color& right,
                                                         ui::Size withSize) {
    return gradient(left, right, withSize, false);
}

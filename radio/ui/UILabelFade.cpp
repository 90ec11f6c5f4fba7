/*
 * Paints a horizontal Cairo gradient over a new image the size of a label.
 */
#include "radio/ui/UILabelFade.hpp"

#include "gfx/Cairo.hpp"

ui::ImagePtr UILabelFade::gradientImage(const ui::Label& label) {
    ui::Size size = label.bounds().size;
    ui::ImagePtr image = ui::Image::create(size, 1.0);
    if (!image) return nullptr;
    gfx::CairoContext cr(image->surface());
    gfx::CairoPattern fade(cairo_pattern_create_linear(0, 0, size.width, 0));
    cairo_pattern_add_color_stop_rgba(fade, 0, 1, 1, 1, 1);
    // For a 200-point-wide label, alpha stays 1 up to x=160, then falls linearly to 0 at x=200.
    cairo_pattern_add_color_stop_rgba(fade, 0.8, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(fade, 1, 1, 1, 1, 0);
    cairo_set_source(cr, fade);
    cairo_paint(cr);
    cairo_surface_flush(image->surface());
    return image;
}

/*
 * Draws a page's shadow from eight gradient fills, each fading from black at the given opacity to
 * clear. The four edge strips use linear fades and the four corner squares use radial ones. The
 * page's own area inside the radius is left unpainted.
 */
#include "mainscreen/classic/KRPageShadowView.hpp"

#include "gfx/Cairo.hpp"
#include "gfx/CairoSave.hpp"

#include <cmath>

// The frame is grown by the radius on every side, and touches are turned off so they reach what
// lies under the shadow.
KRPageShadowView::KRPageShadowView(const ui::Rect& page, double radius, double opacity)
    : ui::View(page.insetBy(-radius, -radius))
    , radius_(radius)
    , opacity_(opacity) {
    setUserInteractionEnabled(false);
}

void KRPageShadowView::draw(cairo_t* cr) const {
    const double r = radius_, W = bounds().width(), H = bounds().height();
    // Nothing is drawn for a radius of zero or less, or when the bounds leave no page between the
    // margins. With r 10, W must exceed 20.
    if (r <= 0 || W <= 2 * r || H <= 2 * r) return;
    gfx::CairoSave saved(cr);
    auto edge = [&](double x0, double y0, double x1, double y1, double rx, double ry, double rw, double rh) {
        gfx::CairoPattern fade(cairo_pattern_create_linear(x0, y0, x1, y1));
        cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, opacity_);
        cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0);
        cairo_set_source(cr, fade);
        cairo_rectangle(cr, rx, ry, rw, rh);
        cairo_fill(cr);
    };
    // Each strip fades outward from the page's edge. With r 10, W 120 and H 80, the left strip
    // covers x 0 to 10 and y 10 to 70, opaque at x 10 and clear at x 0.
    edge(r, 0, 0, 0, 0, r, r, H - 2 * r);         // left
    edge(W - r, 0, W, 0, W - r, r, r, H - 2 * r); // right
    edge(0, r, 0, 0, r, 0, W - 2 * r, r);         // top
    edge(0, H - r, 0, H, r, H - r, W - 2 * r, r); // bottom
    const double corners[4][2] = {{r, r}, {W - r, r}, {r, H - r}, {W - r, H - r}};
    for (const auto& c : corners) {
        gfx::CairoPattern fade(cairo_pattern_create_radial(c[0], c[1], 0, c[0], c[1], r));
        cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, opacity_);
        cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0);
        cairo_set_source(cr, fade);
        // Each corner fills the r by r square beyond its centre. The centre (W - r, r) gives the
        // square at x W - r, y 0.
        cairo_rectangle(cr, c[0] < W / 2 ? 0 : W - r, c[1] < H / 2 ? 0 : H - r, r, r);
        cairo_fill(cr);
    }
}

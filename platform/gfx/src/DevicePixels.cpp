/*
 * Draws into a surface sized to exactly the device pixels a rectangle covers. deviceBox maps the
 * rectangle's corners through a Cairo matrix and rounds outward to whole pixels.
 * drawnOnDevicePixels then makes a surface of that box and runs the caller's drawing with the
 * matrix shifted, so that the box's corner lands at the surface's origin.
 */
#include "gfx/DevicePixels.hpp"

#include <algorithm>
#include <cmath>

namespace gfx {

Rect deviceBox(const cairo_matrix_t& m, const Rect& r) {
    double xs[4] = {r.minX(), r.maxX(), r.minX(), r.maxX()}, ys[4] = {r.minY(), r.minY(), r.maxY(), r.maxY()};
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    for (int i = 0; i < 4; ++i) {
        cairo_matrix_transform_point(&m, &xs[i], &ys[i]);
        left = std::min(left, xs[i]);
        top = std::min(top, ys[i]);
        right = std::max(right, xs[i]);
        bottom = std::max(bottom, ys[i]);
    }
    left = std::floor(left);
    top = std::floor(top);
    return {left, top, std::ceil(right) - left, std::ceil(bottom) - top};
}

CairoSurface drawnOnDevicePixels(const cairo_matrix_t& m, const Rect& box, double maxSide,
                                 const std::function<void(cairo_t*)>& draw,
                                 const std::function<CairoSurface(int width, int height)>& make) {
    // The negated test also refuses NaN sides; a box wider or taller than maxSide gives an empty
    // result instead of a huge surface.
    if (!(box.width() > 0 && box.height() > 0) || box.width() > maxSide || box.height() > maxSide) return {};
    const int width = static_cast<int>(box.width()), height = static_cast<int>(box.height());
    CairoSurface surface = make
                               ? make(width, height)
                               : CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return {};
    {
        CairoContext c(surface);
        cairo_matrix_t shifted = m;
        // Subtracting the box origin moves device point (box.x, box.y) to pixel (0, 0); a box at
        // (12, 30) draws its content 12 pixels left and 30 up.
        shifted.x0 -= box.x();
        shifted.y0 -= box.y();
        cairo_set_matrix(c, &shifted);
        draw(c);
    }
    // Flushed after the context is gone, so that callers reading the pixels directly see
    // everything that was drawn.
    cairo_surface_flush(surface);
    return surface;
}

} // namespace gfx

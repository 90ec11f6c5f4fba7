#pragma once
// Pixels drawn once and composited again later (a kept raster) match drawing directly only when they
// lie on the grid of the device they are composited onto. These make such pixels: the whole device
// pixels under a rectangle, and a surface of them drawn through the same matrix.
//
// Thread rules: any thread, on its own surfaces.

#include "gfx/Cairo.hpp"
#include "gfx/Geometry.hpp"

#include <cairo.h>
#include <functional>

namespace gfx {

// The whole device pixels that cover a rectangle of user space under m.
Rect deviceBox(const cairo_matrix_t& m, const Rect& r);

// An ARGB32 surface of the device pixels box (from deviceBox through m), cleared, with draw
// called on a context whose user space maps onto it as m maps onto the device: what draw paints
// lands on the pixels drawing through m would paint. Null when box is empty or larger than
// maxSide a side, or the surface cannot be made. make, when given, supplies the cleared surface of
// a size (a pool's pixels); otherwise a fresh one is made.
CairoSurface drawnOnDevicePixels(const cairo_matrix_t& m, const Rect& box, double maxSide,
                                 const std::function<void(cairo_t*)>& draw,
                                 const std::function<CairoSurface(int width, int height)>& make = {});

} // namespace gfx

#pragma once
// A wide blur is made at a fraction of its pixels and drawn back enlarged, on every frame while what
// lies under it moves: at a window's size the reduction and the enlargement cost more than the blur
// itself. Both go by a whole factor here, where every pixel mixes the same few pixels by the same
// few weights, so the weights are constants and two or four pixels' channels are mixed at once.
//
// Thread rules: any thread, on its own surfaces.

#include <cairo.h>

namespace gfx {

// The vectors the kernels use: the widest the machine has that they were compiled for (by default),
// or the baseline every machine of its kind has, to compare the two. Process-wide.
enum class Vectors { Widest, Baseline };
void useVectors(Vectors vectors);

// Target pixels, whole, from (x, y) on.
struct PixelBox {
    int x = 0, y = 0, width = 0, height = 0;
};

// Each pixel of the ARGB32 image `into` is the rounded mean of a factor x factor block of the ARGB32
// image `source`'s pixels from (x, y) on (edge pixels stand in for those past its edges): what a
// good filter makes of a whole-number reduction, at a fraction of its cost; a source with no pixels
// gives transparent ones. Factors 1 to 4 and 8; false,
// changing nothing, for another factor or surfaces that are not ARGB32 images.
bool reduceBoxes(cairo_surface_t* source, int x, int y, int factor, cairo_surface_t* into);

// Draws the ARGB32 image `reduced` enlarged `factor` times onto the ARGB32 image `target`: reduced
// pixel (0, 0) covers the factor x factor target pixels from (x, y) on, each target pixel is the
// bilinear mix of the reduced pixels around its centre (edge pixels stand in for those beyond, as
// under CAIRO_EXTEND_PAD), and only target pixels inside `area` change. With `copy` they replace
// what is there (CAIRO_OPERATOR_SOURCE); otherwise they go over it at `alpha` (CAIRO_OPERATOR_OVER
// with cairo_paint_with_alpha). The pixels are Cairo's bilinear filter's up to a level of rounding.
// False, drawing nothing, for a factor other than 2, 4 or 8 or surfaces that are not ARGB32 images.
bool paintEnlarged(cairo_surface_t* reduced, int factor, cairo_surface_t* target, int x, int y,
                   const PixelBox& area, double alpha, bool copy);

} // namespace gfx

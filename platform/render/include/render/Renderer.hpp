#pragma once
// Draws a view tree with Cairo: backgrounds, custom content (labels, images, ...), subviews, borders,
// rounded corners, clipping, masks, alpha, scale transforms and approximate shadows.

#include "ui/Image.hpp"
#include "ui/View.hpp"

#include <cairo.h>
#include <string>
#include <vector>

namespace render {

// Draws the view into cr, whose user space is the view's bounds coordinates.
void renderView(cairo_t* cr, const ui::View& view);

// A blur view shows what is drawn under it, blurred: a redraw of part of it must draw all of it,
// and all that lies under it, unless the blur it kept still holds. The dirty rects (root
// coordinates, drawn through cr at scale device pixels a point) with the areas of such blur views
// added.
std::vector<ui::Rect> withWholeBlurs(cairo_t* cr, const ui::View& root, double scale,
                                     std::vector<ui::Rect> dirty);

// Keeps a raster of the view as the window draws it at the main screen's scale while it moves, or
// anywhere on whole device pixels, unless one is kept: the first frame that shows it only copies
// it. For a view not on screen yet whose first frame would cost more than a frame.
void keepRasterAhead(const ui::View& view);

// An image of the view's bounds size at a scale (0: the main screen's), transparent where the view
// draws nothing. nullptr when the size is empty or too large.
ui::ImagePtr renderToImage(const ui::View& view, double scale = 0);
// Only the part of the view inside rect (view coordinates): the same pixels as that part of the
// whole rendering.
ui::ImagePtr renderToImage(const ui::View& view, const ui::Rect& rect, double scale = 0);
bool renderToPng(const ui::View& view, const std::string& path, double scale = 0);

} // namespace render

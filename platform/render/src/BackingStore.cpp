/*
 * Keeps one image of the window's pixels, remade by resize only when size or scale change. redraw
 * scales a Cairo context to points and clips it to the marked rects widened by withWholeBlurs. It
 * clears them unless the root covers the store opaquely, then renders the tree. redrawAll is
 * redraw with one rect covering the whole store.
 */
#include "render/BackingStore.hpp"

#include "platform/Log.hpp"
#include "render/Renderer.hpp"

namespace render {

bool BackingStore::resize(ui::Size points, double scale) {
    // A second resize({320, 568}, 2) returns false and keeps the pixels. A null image is retried
    // on every call.
    if (image_ && points == points_ && scale == scale_) return false;
    points_ = points;
    scale_ = scale;
    image_ = ui::Image::create(points, scale);
    if (!image_) platform::log("Backing store: no pixels for an empty or oversized window");
    return true;
}

std::vector<ui::Rect> BackingStore::redraw(const ui::View& root, const std::vector<ui::Rect>& marked) {
    // With no image (empty or oversized window) or no marked rects, nothing is drawn and nothing
    // is returned.
    if (!image_ || marked.empty()) return {};
    cairo_t* cr = cairo_create(image_->surface());
    cairo_scale(cr, scale_, scale_);
    std::vector<ui::Rect> dirty = withWholeBlurs(cr, root, scale_, marked);
    // All rects go into one path before a single clip, so the clip is their union.
    for (const auto& r : dirty)
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    cairo_clip(cr);
    // A root that covers the store with an opaque background (a window's black) leaves no pixel as
    // it was: clearing first would only cost a pass over every pixel redrawn.
    const ui::Presentation p = root.presentation();
    const ui::Rect frame = p.frame();
    const bool opaque = !root.isHidden() && p.alpha >= 1 && p.backgroundColor.alpha >= 1 &&
                        p.cornerRadius <= 0 && p.transform.isIdentity() && !root.layer().mask &&
                        frame.minX() <= 0 && frame.minY() <= 0 && frame.maxX() >= points_.width &&
                        frame.maxY() >= points_.height;
    if (!opaque) {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    renderView(cr, root);
    cairo_destroy(cr);
    // Finishes Cairo's pending drawing before the pixels are used elsewhere.
    cairo_surface_flush(image_->surface());
    return dirty;
}

void BackingStore::redrawAll(const ui::View& root) {
    redraw(root, {ui::Rect({0, 0}, points_)});
}

} // namespace render

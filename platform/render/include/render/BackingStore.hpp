#pragma once
// The retained pixels of a window: a view tree drawn once, then only the parts that changed. A
// partial redraw clips to the dirty rects (whole points, so whole pixels at an integer scale) and
// gives the same pixels as drawing the whole tree again. Main thread only.

#include "ui/Image.hpp"
#include "ui/View.hpp"

#include <vector>

namespace render {

class BackingStore {
public:
    // Makes the pixels for a size in points at a scale; true when they were remade (then everything
    // must be redrawn), false when size and scale are unchanged.
    bool resize(ui::Size points, double scale);
    // Redraws the parts of root (root coordinates) inside dirty; no rects, nothing drawn. Returns
    // the parts redrawn: dirty and, where a blur needs it, more.
    std::vector<ui::Rect> redraw(const ui::View& root, const std::vector<ui::Rect>& dirty);
    // Redraws everything.
    void redrawAll(const ui::View& root);

    const ui::ImagePtr& image() const { return image_; }
    double scale() const { return scale_; }

private:
    ui::ImagePtr image_;
    ui::Size points_;
    double scale_ = 0;
};

} // namespace render

#pragma once
// Rendering a view into an image at the main screen's scale.

#include "ui/Image.hpp"
#include "ui/View.hpp"

class UIViewRender {
public:
    static ui::ImagePtr imageByRenderingView(const ui::View& view);
    // Exactly the part of the view inside rect (view coordinates).
    static ui::ImagePtr imageByRenderingViewCroppedTo(const ui::View& view, const ui::Rect& rect);
};

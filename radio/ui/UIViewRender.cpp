/*
 * Thin wrappers that pass a view, and optionally a crop rectangle, to render::renderToImage.
 */
#include "radio/ui/UIViewRender.hpp"

#include "render/Renderer.hpp"

ui::ImagePtr UIViewRender::imageByRenderingView(const ui::View& view) {
    return render::renderToImage(view);
}

ui::ImagePtr UIViewRender::imageByRenderingViewCroppedTo(const ui::View& view, const ui::Rect& rect) {
    return render::renderToImage(view, rect);
}

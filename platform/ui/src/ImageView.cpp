#include "ui/ImageView.hpp"

#include "gfx/CairoSave.hpp"
#include "ui/Format.hpp"

#include <cmath>
#include <cstdio>

namespace ui {

ImageView::ImageView(const Rect& frame)
    : View(frame) {
    setUserInteractionEnabled(false);
}

ImageView::ImageView(ImagePtr image)
    : View(Rect({0, 0}, image ? image->size() : Size{}))
    , image_(std::move(image)) {
    setUserInteractionEnabled(false);
}

const ImagePtr& ImageView::shownImage() const {
    return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
}

Size ImageView::sizeThatFits(Size) const {
    return shownImage() ? shownImage()->size() : Size{};
}

Rect ImageView::imageRect() const {
    const ImagePtr& image = shownImage();
    return image ? contentRect(contentMode(), image->size(), bounds()) : Rect{};
}

void ImageView::draw(cairo_t* cr) const {
    const ImagePtr& image = shownImage();
    if (!image) return;
    gfx::CairoSave saved(cr);
    // Content outside the bounds shows only where the view does not clip; aspect fill relies on it.
    drawImage(cr, *image, imageRect());
}

void ImageView::describe(std::string& out) const {
    if (const ImagePtr& image = shownImage()) out += " image=" + describeImage(*image);
}

void drawImage(cairo_t* cr, const Image& image, const Rect& rect, double alpha) {
    if (rect.isEmpty() || image.pixelWidth() <= 0) return;
    gfx::CairoSave saved(cr);
    cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_clip(cr);
    cairo_translate(cr, rect.x(), rect.y());
    // Filtering a picture to another size costs far more than the frame: under a plain scale (no
    // rotation) a picture shown at any size but its own is drawn from a copy already at that size,
    // made once, so that a scroll only moves pixels.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const int deviceWidth = static_cast<int>(std::lround(rect.width() * m.xx));
    const int deviceHeight = static_cast<int>(std::lround(rect.height() * m.yy));
    ImagePtr small;
    if (m.xy == 0 && m.yx == 0 && deviceWidth > 0 && deviceHeight > 0 &&
        (deviceWidth != image.pixelWidth() || deviceHeight != image.pixelHeight()))
        small = image.scaledToPixels(deviceWidth, deviceHeight);
    const Image& shown = small ? *small : image;
    cairo_scale(cr, rect.width() / shown.pixelWidth(), rect.height() / shown.pixelHeight());
    cairo_set_source_surface(cr, shown.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint_with_alpha(cr, alpha);
}

std::string describeImage(const Image& image) {
    std::string size = "(" + formatNumber(image.size().width) + "x" + formatNumber(image.size().height) + ")";
    if (!image.name().empty()) return "\"" + image.name() + "\"" + size;
    char address[32];
    std::snprintf(address, sizeof address, "image@%p", static_cast<const void*>(&image));
    return address + size;
}

} // namespace ui

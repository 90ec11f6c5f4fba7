#pragma once
// A view that shows an image placed by its content mode.

#include "ui/Image.hpp"
#include "ui/View.hpp"

namespace ui {

class ImageView : public View {
public:
    explicit ImageView(const Rect& frame = {});
    explicit ImageView(ImagePtr image); // sized to the image
    std::string className() const override { return "ImageView"; }

    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr image) {
        image_ = std::move(image);
        setNeedsDisplay();
    }
    const ImagePtr& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(ImagePtr image) {
        highlightedImage_ = std::move(image);
        setNeedsDisplay();
    }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) {
        highlighted_ = highlighted;
        setNeedsDisplay();
    }
    // The image shown now (the highlighted one while highlighted, when set).
    const ImagePtr& shownImage() const;

    Size sizeThatFits(Size size) const override;
    // Where the image lands in the bounds.
    Rect imageRect() const;
    void draw(cairo_t* cr) const override;
    void describe(std::string& out) const override;

private:
    ImagePtr image_;
    ImagePtr highlightedImage_;
    bool highlighted_ = false;
};

// Draws an image into a rectangle of the current user space with a good filter; the renderer and
// views with their own drawing share it.
void drawImage(cairo_t* cr, const Image& image, const Rect& rect, double alpha = 1.0);
// "name" for images loaded by name, else "image@0x..." with the address.
std::string describeImage(const Image& image);

} // namespace ui

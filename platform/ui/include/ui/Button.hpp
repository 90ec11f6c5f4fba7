#pragma once
// A control with a title and an image per state; runs its TouchUpInside actions when tapped.
// A state without its own value falls back to the normal state's.

#include "ui/Control.hpp"
#include "ui/Image.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"

#include <map>

namespace ui {

class Button : public Control {
public:
    explicit Button(const Rect& frame = {});
    std::string className() const override { return "Button"; }

    void setTitle(const std::string& title, unsigned state = StateNormal);
    void setTitleColor(const Color& color, unsigned state = StateNormal);
    void setImage(ImagePtr image, unsigned state = StateNormal);
    void setBackgroundImage(ImagePtr image, unsigned state = StateNormal);
    std::string titleForState(unsigned state) const;
    Color titleColorForState(unsigned state) const;
    ImagePtr imageForState(unsigned state) const;
    ImagePtr backgroundImageForState(unsigned state) const;
    std::string currentTitle() const { return titleForState(controlState()); }
    ImagePtr currentImage() const { return imageForState(controlState()); }

    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(const EdgeInsets& insets);
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool adjusts) {
        adjustsImageWhenHighlighted_ = adjusts;
        setNeedsDisplay();
    }

    // The title and image are shown by these subviews; their font and the like may be set directly.
    // Whoever takes the title label may change its font: the title is laid out again, else a title
    // set before a larger font keeps its old size and is cut away.
    Label& titleLabel() {
        setNeedsLayout();
        return *titleLabel_;
    }
    ImageView& imageView() { return *imageView_; }

    // Runs the TouchUpInside actions as a finished tap would.
    void sendTap() { sendActions(ControlEvent::TouchUpInside); }

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    void draw(cairo_t* cr) const override;
    void describe(std::string& out) const override;

protected:
    void stateDidChange() override;

private:
    template <class T> static T lookup(const std::map<unsigned, T>& values, unsigned state, T fallback);
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, Color> titleColors_;
    std::map<unsigned, ImagePtr> images_;
    std::map<unsigned, ImagePtr> backgroundImages_;
    EdgeInsets contentInsets_;
    bool adjustsImageWhenHighlighted_ = true;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
};

} // namespace ui

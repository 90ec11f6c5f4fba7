/*
 * A control that shows a title, an image and a background image, each chosen per control state
 * from maps keyed by state bits. Every setter stores its value and calls stateDidChange, which
 * pushes the current title, colour and image into the owned label and image view and lays them out
 * at once. layoutSubviews centres image and title side by side inside the content insets, and
 * sizeThatFits measures the same arrangement.
 */
#include "ui/Button.hpp"

#include <algorithm>

namespace ui {

Button::Button(const Rect& frame)
    : Control(frame)
    , titleLabel_(std::make_shared<Label>())
    , imageView_(std::make_shared<ImageView>()) {
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setFont(Font::systemFont(15));
    titleLabel_->setTextColor(Color::whiteColor());
    // The white normal title colour matches the fallback that titleColorForState uses.
    titleColors_[StateNormal] = Color::whiteColor();
    imageView_->setContentMode(ContentMode::Center);
}

// Trace for Selected|Highlighted: the exact key is tried, then state & StateDisabled, which is
// zero here and skipped, then Selected, then Highlighted. A zero candidate is only tried when
// state itself is zero. If nothing matches, the StateNormal entry or the fallback is returned.
template <class T> T Button::lookup(const std::map<unsigned, T>& values, unsigned state, T fallback) {
    // The most specific state first: selected+highlighted, then each flag alone, then normal.
    for (unsigned s : {state, state & StateDisabled, state & StateSelected, state & StateHighlighted, 0u}) {
        if (s == 0 && state != 0) continue;
        auto found = values.find(s);
        if (found != values.end()) return found->second;
    }
    auto normal = values.find(StateNormal);
    return normal != values.end() ? normal->second : fallback;
}

void Button::setTitle(const std::string& title, unsigned state) {
    titles_[state] = title;
    stateDidChange();
    setNeedsDisplay();
}

void Button::setTitleColor(const Color& color, unsigned state) {
    titleColors_[state] = color;
    stateDidChange();
    setNeedsDisplay();
}

// When the stored image for this state is already this one, the early return also skips
// stateDidChange and the relayout.
void Button::setImage(ImagePtr image, unsigned state) {
    // The image it shows already: nothing to draw again (a refresh that finds the state unchanged).
    if (auto found = images_.find(state); found != images_.end() && found->second == image) return;
    images_[state] = std::move(image);
    stateDidChange();
    setNeedsDisplay();
}

void Button::setBackgroundImage(ImagePtr image, unsigned state) {
    backgroundImages_[state] = std::move(image);
    stateDidChange();
    setNeedsDisplay();
}

std::string Button::titleForState(unsigned state) const {
    return lookup(titles_, state, std::string());
}
Color Button::titleColorForState(unsigned state) const {
    return lookup(titleColors_, state, Color::whiteColor());
}
ImagePtr Button::imageForState(unsigned state) const {
    return lookup(images_, state, ImagePtr());
}
ImagePtr Button::backgroundImageForState(unsigned state) const {
    return lookup(backgroundImages_, state, ImagePtr());
}

void Button::setContentEdgeInsets(const EdgeInsets& insets) {
    contentInsets_ = insets;
    setNeedsLayout();
    setNeedsDisplay();
}

void Button::stateDidChange() {
    titleLabel_->setText(currentTitle());
    titleLabel_->setTextColor(titleColorForState(controlState()));
    imageView_->setImage(currentImage());
    setNeedsLayout();
    // Layout runs immediately, so the subviews match the new state before the next draw.
    layoutIfNeeded();
}

void Button::layoutSubviews() {
    Rect content = bounds().inset(contentInsets_);
    ImagePtr image = currentImage();
    std::string title = currentTitle();
    Size imageSize = image ? image->size() : Size{};
    Size titleSize = title.empty() ? Size{} : titleLabel_->sizeThatFits({});
    // The title is narrowed so that image and title together fit the content width; an image wider
    // than the content leaves zero width for the title.
    titleSize.width = std::min(titleSize.width, std::max(0.0, content.width() - imageSize.width));
    // The pair is centred as one block. Content midX 100, image 20 and title 50 give x = 65, with
    // the image from 65 to 85 and the title from 85 to 135.
    double x = content.midX() - (imageSize.width + titleSize.width) / 2;
    // Subviews are added lazily on the first layout pass.
    if (!imageView_->superview()) addSubview(imageView_);
    if (!titleLabel_->superview()) addSubview(titleLabel_);
    imageView_->setHidden(!image);
    titleLabel_->setHidden(title.empty());
    imageView_->setFrame({x, content.midY() - imageSize.height / 2, imageSize.width, imageSize.height});
    titleLabel_->setFrame(
        {x + imageSize.width, content.midY() - titleSize.height / 2, titleSize.width, titleSize.height});
}

Size Button::sizeThatFits(Size) const {
    ImagePtr image = currentImage();
    Size imageSize = image ? image->size() : Size{};
    Size titleSize = currentTitle().empty() ? Size{} : titleLabel_->sizeThatFits({});
    if (ImagePtr background = backgroundImageForState(controlState())) {
        // The image width grows so that image plus title covers the background. A background 80
        // wide with a 50-wide title gives at least 30, so the button is 80 wide plus insets.
        imageSize.width = std::max(imageSize.width, background->size().width - titleSize.width);
        imageSize.height = std::max(imageSize.height, background->size().height);
    }
    return {imageSize.width + titleSize.width + contentInsets_.left + contentInsets_.right,
            std::max(imageSize.height, titleSize.height) + contentInsets_.top + contentInsets_.bottom};
}

void Button::draw(cairo_t* cr) const {
    // Only the background is drawn here; the title and image appear through their subviews.
    if (ImagePtr background = backgroundImageForState(controlState())) drawImage(cr, *background, bounds());
}

void Button::describe(std::string& out) const {
    Control::describe(out);
    if (!currentTitle().empty()) out += " title=\"" + currentTitle() + "\"";
    if (ImagePtr image = currentImage()) out += " image=" + describeImage(*image);
}

} // namespace ui

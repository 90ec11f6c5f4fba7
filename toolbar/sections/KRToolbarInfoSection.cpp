/*
 * Builds the shared parts of an info-panel section: an opaque white view, its margins and size,
 * the icon-and-title heading at the top left and the "MER" link at the bottom right. Every measure
 * goes through byDevice, so each tablet value is the phone value doubled. addMoreIcon reads
 * contentSize(), so it places the link against whatever preferredHeight() the kind returns at that
 * moment. notifyContentLoaded hands a later height change to the panel through the context.
 */
#include "toolbar/sections/KRToolbarInfoSection.hpp"

#include "radio/ui/KRInAppBrowser.hpp"
#include "radio/ui/NSStringFontSize.hpp"
#include "radio/ui/UIButtonWithBlock.hpp"
#include "radio/ui/UIFontKovra.hpp"
#include "toolbar/sections/SectionMeasures.hpp"
#include "ui/Image.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"

#include <algorithm>

namespace {

// Element styles passed to UIFontKovra, one for the heading and one for the link's text.
constexpr int HeadingStyle = 18;
constexpr int MoreLinkStyle = 19;

} // namespace

using sections::byDevice;
using sections::sizeOf;

KRToolbarInfoSection::KRToolbarInfoSection(std::shared_ptr<KRInfoPanelContext> context)
    : ui::View(ui::Rect{})
    , context_(std::move(context)) {
    setBackgroundColor(ui::Color::white(1.0, 1.0));
    setOpaque(true);
}

double KRToolbarInfoSection::sideMargin() {
    return byDevice(9, 18);
}

double KRToolbarInfoSection::topMagin() {
    return byDevice(32, 64);
}

double KRToolbarInfoSection::bottomMargin() {
    return byDevice(25, 50);
}

double KRToolbarInfoSection::preferredHeight() const {
    return byDevice(120, 240);
}

ui::Size KRToolbarInfoSection::contentSize() const {
    return {byDevice(320, 768), preferredHeight()};
}

void KRToolbarInfoSection::addTitle(const std::string& title, const std::string& iconName) {
    const ui::Font font = UIFontKovra::fontForElement(HeadingStyle);
    const ui::ImagePtr icon = ui::Image::named(iconName);
    const ui::Size iconSize = sizeOf(icon);
    // Same left edge as sideMargin(), 9 points or 18 on tablets.
    const double x = byDevice(9, 18);
    const double y = byDevice(5, 10);
    auto iconView = ui::make<ui::ImageView>(ui::Rect(x, y, iconSize.width, iconSize.height));
    iconView->setImage(icon);
    addSubview(iconView);
    // As wide as the title needs when the heading's usual width is too narrow for it in our faces.
    const ui::Size textSize = NSStringFontSize::textSizeWithFont(title, font);
    const double width = std::max(byDevice(100, 200), textSize.width);
    // As tall as the icon, and never shorter than a line of the heading: the tablet heading's font
    // doubles while the icon keeps its size, which cut the title's lower half off.
    const double height = std::max(iconSize.height, textSize.height);
    // The title starts after the icon plus a 4-point gap (8 on tablets), so a 20-wide icon at x 9
    // on a phone puts the title at x 33.
    auto label = ui::make<ui::Label>(ui::Rect(x + iconSize.width + byDevice(4, 8), y, width, height));
    label->setFont(font);
    label->setText(title);
    addSubview(label);
}

void KRToolbarInfoSection::addMoreIcon() {
    // An unset or empty address adds nothing, neither image nor text.
    if (!moreLinkUrl_ || moreLinkUrl_->empty()) return;
    const ui::Font font = UIFontKovra::fontForElement(MoreLinkStyle);
    const ui::ImagePtr image = ui::Image::named("metaMoreNew");
    const ui::Size imageSize = sizeOf(image);
    const ui::Size size = contentSize();
    // Copied into the action, so both buttons keep this address even if moreLinkUrl is set again
    // later.
    const std::string url = *moreLinkUrl_;
    auto open = [url] { KRInAppBrowser::openURL(url); };

    // Pinned 9 (18) points from the right and 7 (14) from the bottom of contentSize(), so on a
    // phone a 20 by 20 image in 320 by 120 sits at x 291, y 93.
    auto imageButton = ui::make<UIButtonWithBlock>(ui::Rect(size.width - byDevice(9, 18) - imageSize.width,
                                                            size.height - byDevice(7, 14) - imageSize.height,
                                                            imageSize.width, imageSize.height));
    imageButton->setImage(image);
    imageButton->setActionBlock(open);
    addSubview(imageButton);

    static const std::string title = "MER";
    const ui::Size titleSize = NSStringFontSize::textSizeWithFont(title, font);
    const ui::Rect imageFrame = imageButton->frame();
    // The word sits left of the image with a 4 (8) gap and is as tall as the image; its y is the
    // image's y less half the height difference, so a 20-high image and a 14-high title put it 3
    // points higher.
    auto textButton = ui::make<UIButtonWithBlock>(ui::Rect(
        imageFrame.x() - byDevice(4, 8) - titleSize.width,
        imageFrame.y() - (imageSize.height - titleSize.height) / 2, titleSize.width, imageSize.height));
    textButton->titleLabel().setFont(font);
    textButton->setTitleColor(ui::Color::black());
    textButton->setTitle(title);
    // Both buttons run the same action, so tapping the word or the image opens the one address.
    textButton->setActionBlock(open);
    addSubview(textButton);
}

void KRToolbarInfoSection::notifyContentLoaded() const {
    // Does nothing when there is no context or no block.
    if (context_ && context_->contentLoadedBlock) context_->contentLoadedBlock();
}

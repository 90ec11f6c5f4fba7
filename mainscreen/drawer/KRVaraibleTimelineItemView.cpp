/*
 * Builds one timeline thumbnail from a KRTimelineItem. configureWithTimelineItem stacks the time
 * label, the rounded and shadowed picture and then the title and artist lines, which share the
 * remaining height. The picture comes from a bundled image name when one is set, and otherwise
 * from the item's full-size URL. A tap recognizer forwards to tapped, which runs onTap once the
 * gesture ends. Each call adds a fresh set of subviews.
 */
#include "mainscreen/drawer/KRVaraibleTimelineItemView.hpp"

#include "mainscreen/timeline/UpperCase.hpp"
#include "radio/images/UIImageViewCached.hpp"
#include "radio/onair/KRTimelineItem.hpp"
#include "radio/ui/UIColorAppColors.hpp"
#include "radio/ui/UIFontAppFonts.hpp"
#include "radio/ui/UILabelLabelWithStyle.hpp"
#include "ui/Screen.hpp"

#include <cmath>

namespace {

// Makes a centred label with the given frame, text and named app style.
std::shared_ptr<ui::Label> centredLabel(const ui::Rect& frame, std::string text, std::string_view style) {
    auto label = ui::make<ui::Label>(frame);
    label->setText(std::move(text));
    UILabelLabelWithStyle::setStyle(*label, style);
    label->setTextAlignment(ui::TextAlignment::Center);
    return label;
}

} // namespace

KRVaraibleTimelineItemView::KRVaraibleTimelineItemView(const ui::Rect& frame)
    : View(frame) {
    setBackgroundColor(ui::Color::clear());
}

void KRVaraibleTimelineItemView::configureWithTimelineItem(const KRTimelineItem& item, ui::Size thumbSize) {
    double w = thumbSize.width, h = thumbSize.height;
    double viewHeight = bounds().height(), viewWidth = bounds().width();

    imageView_ = ui::make<ui::ImageView>(ui::Rect(0, 0, w, h));
    // An item with no image leaves the picture empty.
    if (item.image && !item.image->fixedImage.empty()) {
        imageView_->setImage(ui::Image::named(item.image->fixedImage));
    } else if (item.image) {
        UIImageViewCached::setImageWithUrl(imageView_, item.image->fullSizeUrl);
    }
    imageView_->setContentMode(ui::ContentMode::AspectFit);
    imageView_->setCornerRadius(CornerRadius);
    imageView_->setClipsToBounds(false);
    // A picture that fills the thumbnail shows rounded corners, and its shadow follows them.
    auto rounded = ui::make<ui::View>(ui::Rect(0, 0, w, h));
    rounded->setBackgroundColor(ui::Color::black());
    rounded->setCornerRadius(CornerRadius);
    imageView_->setMask(rounded);

    // The picture's top, e, centres it vertically and then raises it 6 points: with viewHeight 120
    // and h 80, e = 20 - 6 = 14.
    double e = (viewHeight - h) * 0.5 - 6;
    auto frameView = ui::make<ui::View>(ui::Rect(0, e, w, h));
    frameView->setShadow(ui::Color::black(), {0, 0}, ShadowOpacity, ShadowRadius);
    frameView->addSubview(imageView_);
    addSubview(frameView);

    // The time label fills the strip above the picture and stops 2 points short of it; in the
    // example above its height is 12.
    timeLabel_ = centredLabel({0, 0, viewWidth, e - 2}, item.time, "TimelineTimeText");
    if (item.onAir || item.playing) {
        timeLabel_->setTextColor(UIColorAppColors::colorForTimelineTimeTextOnAir());
        timeLabel_->setFont(ui::isTablet() ? UIFontAppFonts::fontForTimelineTimeTextOnAir_ipad()
                                           : UIFontAppFonts::fontForTimelineTimeTextOnAir());
    }
    // An on-air programme's time range is wider than a narrow picture: its label grows to the text,
    // centred over the picture, into the gap between the thumbnails.
    const double textWidth = std::ceil(timeLabel_->sizeThatFits({ui::UnboundedWidth, e - 2}).width);
    // With viewWidth 80 and textWidth 110, x = -15, so the label overhangs 15 points on each side.
    if (textWidth > viewWidth)
        timeLabel_->setFrame({(viewWidth - textWidth) / 2, 0, textWidth, timeLabel_->frame().height()});
    addSubview(timeLabel_);

    // The lines start 2 points below the picture, and the space left above a 4-point bottom margin
    // is halved: with viewHeight 120, h 80 and e 14, y1 = 96 and lineHeight = 10.
    double y1 = h + e + 2;
    double lineHeight = (viewHeight - y1 - 4) * 0.5;
    // An item without a title shows its programme name instead.
    std::string title = upperCased(item.title.empty() ? item.program : item.title);
    titleLabel_ = centredLabel({0, y1, viewWidth, lineHeight}, title, "TimelineTitleText");
    addSubview(titleLabel_);
    artistLabel_ =
        centredLabel({0, y1 + lineHeight, viewWidth, lineHeight}, item.artist, "TimelineArtistText");
    addSubview(artistLabel_);

    std::weak_ptr<KRVaraibleTimelineItemView> weak =
        std::static_pointer_cast<KRVaraibleTimelineItemView>(sharedPtr());
    // The recognizer captures the view weakly, so the recognizer the view holds does not keep the
    // view alive.
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& r) {
        if (auto self = weak.lock()) self->tapped(r);
    }));
    setUserInteractionEnabled(true);
}

void KRVaraibleTimelineItemView::tapped(ui::GestureRecognizer& recognizer) {
    // Only the Ended state fires, and only when onTap is set.
    if (recognizer.state() == ui::GestureState::Ended && onTap) onTap();
}

/*
 * A grid cell showing a programme's thumbnail centred at the top, with its name in up to four
 * centred lines below. configureWithPodcast fills it from a channel, prepareForReuse clears it,
 * and layoutSubviews places both views from the cell's size and the device's thumbnail side.
 */
#include "podcasts/ui/KRPodcastViewCell.hpp"

#include "radio/ui/UIFontKovra.hpp"
#include "ui/Screen.hpp"

namespace {

// The programme name's text style and its line limit.
constexpr int kLabelStyle = 45;
constexpr int kLabelLines = 4;
// Thumbnail side and the gap under it (tablets double both).
constexpr double kImageSide = 58, kTabletImageSide = 116;
constexpr double kMargin = 4, kTabletMargin = 8;
// Shown until a thumbnail arrives and for programmes without one.
constexpr const char* kPlaceholder = "placeholderThumbnail";

} // namespace

KRPodcastViewCell::KRPodcastViewCell(const ui::Rect& frame)
    : CollectionViewCell(frame)
    , channelImage_(ui::make<ui::ImageView>())
    , channelLabel_(ui::make<ui::Label>()) {
    contentView().setBackgroundColor(ui::Color::whiteColor());
    channelImage_->setContentMode(ui::ContentMode::AspectFill);
    channelImage_->setClipsToBounds(true);
    channelLabel_->setFont(UIFontKovra::fontForElement(kLabelStyle));
    channelLabel_->setNumberOfLines(kLabelLines);
    channelLabel_->setTextAlignment(ui::TextAlignment::Center);
    contentView().addSubview(channelImage_);
    contentView().addSubview(channelLabel_);
}

void KRPodcastViewCell::configureWithPodcast(const KRPodcastChannel& podcast) {
    // A channel whose thumb hasn't loaded gets the placeholder; configuring again after the
    // thumbnail arrives swaps it in.
    channelImage_->setImage(podcast.thumb ? podcast.thumb : ui::Image::named(kPlaceholder));
    channelLabel_->setText(podcast.title);
    setNeedsLayout();
}

ui::Size KRPodcastViewCell::thumbnailSize() {
    const double side = ui::isTablet() ? kTabletImageSide : kImageSide;
    return {side, side};
}

void KRPodcastViewCell::prepareForReuse() {
    // Cleared so a reused cell shows nothing of its last programme until it is configured.
    channelImage_->setImage(nullptr);
    channelLabel_->setText("");
}

void KRPodcastViewCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    const bool tablet = ui::isTablet();
    const double s = thumbnailSize().width;
    const double m = tablet ? kTabletMargin : kMargin;
    const double w = contentView().bounds().width(), h = contentView().bounds().height();
    // Example for a phone cell 101 by 108: the image sits at x 21.5 as a 58-point square, and the
    // label gets {4, 62, 93, 42}.
    channelImage_->setFrame({(w - s) / 2, 0, s, s});
    channelLabel_->setFrame({m, s + m, w - 2 * m, h - s - m});
}

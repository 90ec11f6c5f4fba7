/*
 * A table cell that adds a right-hand disclosure mark beside the base cell's title and detail
 * labels and, while the mark shows, shortens both labels so they end before it.
 */
#include "podcasts/ui/KRPodcastListCell.hpp"

#include <algorithm>

namespace {

// The mark's size and its distance from the right edge; the texts end before it.
constexpr double kMarkWidth = 10, kMarkHeight = 16, kMarkRight = 12, kTextGap = 8;

} // namespace

KRPodcastListCell::KRPodcastListCell(const ui::Rect& frame)
    : TableViewCell(frame)
    , disclosure_(ui::make<ui::ImageView>(ui::Image::named("podcastDisclosure"))) {
    contentView().addSubview(disclosure_);
}

void KRPodcastListCell::setShowsDisclosure(bool shows) {
    disclosure_->setHidden(!shows);
    setNeedsLayout();
}

void KRPodcastListCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto bounds = contentView().bounds();
    // The mark is placed even when hidden, centred vertically. Example: width 320 puts it at x
    // 298, so a label starting at x 15 gets width 275.
    disclosure_->setFrame({bounds.width() - kMarkRight - kMarkWidth, (bounds.height() - kMarkHeight) / 2,
                           kMarkWidth, kMarkHeight});
    if (disclosure_->isHidden()) return;
    for (ui::Label* label : {&textLabel(), &detailTextLabel()}) {
        auto frame = label->frame();
        frame.size.width = std::max(0.0, disclosure_->frame().x() - kTextGap - frame.x());
        label->setFrame(frame);
    }
}

/*
 * Builds a tile as a clear, bordered, rounded and shadowed view. configureWithTimelineItem then
 * adds the thumbnail, the time header and a tap recognizer. highlightHeader sets the header and
 * border colours from the stored playing flag and the highlight request.
 */
#include "mainscreen/classic/KRTimelineItemView.hpp"

#include "mainscreen/classic/ClassicMetrics.hpp"
#include "radio/onair/KRTimelineItem.hpp"
#include "radio/ui/UIFontKovra.hpp"

namespace {

// Header and border colours: playing, lit (the band shows this entry), plain.
constexpr double HeaderAlpha = 0.75;
const ui::Color Playing{1, 0, 0, HeaderAlpha};
const ui::Color Lit{1, 0.498, 0, HeaderAlpha};
const ui::Color PlainHeader = ui::Color::white(1, HeaderAlpha);
const ui::Color PlainBorder = ui::Color::white(0.7, 0.5);

} // namespace

KRTimelineItemView::KRTimelineItemView(const ui::Rect& frame)
    : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    // Starts with the plain border; header colours wait for configureWithTimelineItem.
    setBorder(0.5, PlainBorder);
    setCornerRadius(CornerRadius);
    setShadow(ui::Color::black(), {0, 2}, 0.6, 2.5);
}

void KRTimelineItemView::configureWithTimelineItem(const KRTimelineItem& item) {
    thumbnailView_ = ui::make<ui::ImageView>(ui::Rect({0, 0}, bounds().size));
    thumbnailView_->setImage(item.thumbImage);
    thumbnailView_->setAlpha(ThumbnailAlpha);
    thumbnailView_->setContentMode(ui::ContentMode::AspectFill);
    thumbnailView_->setCornerRadius(CornerRadius);
    thumbnailView_->setClipsToBounds(true);
    addSubview(thumbnailView_);

    // Full tile width, with a header height chosen per device.
    headerLabel_ = ui::make<ui::Label>(ui::Rect(0, 0, bounds().width(), classic::pick(15, 30)));
    headerLabel_->setText(item.time);
    headerLabel_->setTextAlignment(ui::TextAlignment::Center);
    headerLabel_->setTextColor(ui::Color::black());
    headerLabel_->setFont(UIFontKovra::fontForElement(48));
    headerLabel_->setCornerRadius(CornerRadius, ui::CornerTopLeft | ui::CornerTopRight);
    headerLabel_->setShadow(ui::Color::black(), {0, 1.5}, 0.45, 2.5);
    addSubview(headerLabel_);

    isPlaying_ = item.playing;
    // Applies the first colours, which need headerLabel_ to exist.
    highlightHeader(false);
    // The block runs only when the tap has ended and an onTap_ block is set.
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer& tap) {
        if (tap.state() == ui::GestureState::Ended && onTap_) onTap_();
    }));
}

void KRTimelineItemView::highlightHeader(bool highlight) {
    highlighted_ = highlight;
    // The flag is stored even before configuration, but colours are applied only once the header
    // exists.
    if (!headerLabel_) return;
    // Playing takes precedence over the highlight request.
    if (isPlaying_) {
        headerLabel_->setBackgroundColor(Playing);
        setBorder(0.5, Playing);
    } else if (highlight) {
        headerLabel_->setBackgroundColor(Lit);
        setBorder(0.5, Lit);
    } else {
        headerLabel_->setBackgroundColor(PlainHeader);
        setBorder(0.5, PlainBorder);
    }
}

/*
 * Shows a one-time centred label under the start-up spinner when the channel catalogue posts its
 * unavailable notification. The constructor subscribes and the destructor unsubscribes and takes
 * the label away, so the label lives exactly as long as the notice.
 */
#include "mainscreen/timeline/KRCatalogueUnavailableNotice.hpp"

#include "radio/catalogue/KRChannelProviderProtocol.hpp"
#include "ui/Screen.hpp"

KRCatalogueUnavailableNotice::KRCatalogueUnavailableNotice(ui::ViewPtr root, Top top, Place place)
    : root_(std::move(root))
    , top_(std::move(top))
    , place_(std::move(place)) {
    // The observer runs on the main thread with the notice alive: the destructor removes it.
    observer_ = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(KRChannelProviderProtocol::ChannelListUnavailableNotification), nullptr,
        [this](const platform::Notification&) { show(); });
}

KRCatalogueUnavailableNotice::~KRCatalogueUnavailableNotice() {
    if (observer_) platform::NotificationCenter::defaultCenter().removeObserver(*observer_);
    if (label_) label_->removeFromSuperview();
}

void KRCatalogueUnavailableNotice::show() {
    // A second notification while the label is shown adds nothing.
    if (label_ || !root_) return;
    const auto top = top_ ? top_() : std::nullopt;
    if (!top) return;
    const bool tablet = ui::isTablet();
    // On a 375-point phone: width 375 − 48 = 327, x 24, height 40.
    const double width = root_->bounds().width() - 2 * (tablet ? 48 : 24), height = tablet ? 72 : 40;
    label_ = ui::make<ui::Label>(ui::Rect((root_->bounds().width() - width) / 2, *top, width, height));
    label_->setNumberOfLines(2);
    label_->setTextAlignment(ui::TextAlignment::Center);
    label_->setFont(ui::Font::systemFont(tablet ? 26 : 14));
    // Over a dark start, before any channel's colours have come.
    label_->setTextColor(ui::Color::whiteColor());
    label_->setText(Text);
    // Without place_, the label goes straight onto root_.
    if (place_)
        place_(label_);
    else
        root_->addSubview(label_);
}

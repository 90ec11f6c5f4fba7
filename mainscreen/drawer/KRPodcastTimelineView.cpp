/*
 * Builds the podcast-mode strip: a centred label holding ReturnText inside a scroller of the
 * view's full size, and a tap on the whole view that calls the stored block.
 */
#include "mainscreen/drawer/KRPodcastTimelineView.hpp"

#include "radio/ui/UILabelLabelWithStyle.hpp"
#include "ui/GestureRecognizer.hpp"

KRPodcastTimelineView::KRPodcastTimelineView(const ui::Rect& frame)
    : View(frame) {
    const ui::Rect whole({0, 0}, frame.size);
    scroller_ = ui::make<ui::ScrollView>(whole);
    label_ = ui::make<ui::Label>(whole);
    UILabelLabelWithStyle::setStyle(*label_, "PodcastScrollText");
    label_->setText(ReturnText);
    label_->setTextAlignment(ui::TextAlignment::Center);
    scroller_->addSubview(label_);
    addSubview(scroller_);
    // Only a tap that has ended counts, and with no block set it does nothing.
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer& tap) {
        if (tap.state() == ui::GestureState::Ended && onPodcastFinished_) onPodcastFinished_();
    }));
}

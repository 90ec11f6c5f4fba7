#include "podcasts/ui/KRToolbarPodcastView.hpp"

#include "platform/Log.hpp"
#include "radio/app/KRAnalytics.hpp"
#include "ui/Format.hpp"
#include "ui/Screen.hpp"

namespace {

constexpr ui::Color kBackground = ui::Color::white(0.9);

} // namespace

KRToolbarPodcastView::KRToolbarPodcastView(const ui::Rect& frame)
    : View(frame) {
    setBackgroundColor(kBackground);
}

void KRToolbarPodcastView::prepareForContext(const std::shared_ptr<KRInfoPanelContext>& context) {
    const float w = static_cast<float>(frame().width());
    const float h = ui::isTablet() ? TabletContentHeight : ContentHeight;
    platform::log("Podcats content size = {" + ui::formatNumber(w) + ", " + ui::formatNumber(h) + "}");

    if (podcastViewController_) podcastViewController_->view()->removeFromSuperview();
    podcastViewController_ = std::make_shared<KRPodcastViewController>();
    podcastViewController_->view()->setFrame({0, 0, w, w});
    // The panel sets the browser's height itself on each of its size requests, just before the
    // toolbar resizes the panel to match: a browser that also followed the panel's height would
    // shrink twice when a short page (an empty list) is asked for, to a negative height that no tap
    // reaches.
    podcastViewController_->view()->setAutoresizingMask(ui::FlexibleWidth);
    addSubview(podcastViewController_->view());
    podcastViewController_->configureCollectionForStation(context ? context->channelId : 0);

    std::weak_ptr<View> weak = weak_from_this();
    podcastViewController_->setRequestCloseBlock([weak] {
        auto self = std::static_pointer_cast<KRToolbarPodcastView>(weak.lock());
        if (self && self->requestCloseBlock_) self->requestCloseBlock_();
    });
    if (sizeUpdated_) sizeUpdated_(w, h);
    podcastViewController_->setSizeRequestBlock([weak](int height) {
        auto self = std::static_pointer_cast<KRToolbarPodcastView>(weak.lock());
        if (!self) return;
        // The browser's page takes the height it asked for, so a long list is not cut at the square.
        auto view = self->podcastViewController_->view();
        view->setFrame({0, 0, view->frame().width(), static_cast<double>(height)});
        if (self->sizeUpdated_)
            self->sizeUpdated_(static_cast<float>(self->frame().width()), static_cast<float>(height));
    });
    KRAnalytics::eventWithName("podcastSectionOpen");
}

void KRToolbarPodcastView::updateWithContext(const std::shared_ptr<KRInfoPanelContext>& context) {
    const std::int64_t station = context ? context->channelId : 0;
    if (!podcastViewController_ || station == podcastViewController_->stationId()) return;
    setPage(0);
    podcastViewController_->updateCollectionForStation(station);
}

void KRToolbarPodcastView::setPage(int page) {
    if (!podcastViewController_) return;
    podcastViewController_->view(); // the control comes with the view
    auto control = podcastViewController_->segmentControl();
    if (!control) return;
    control->setSelectedSegmentIndex(page);
    podcastViewController_->segmentSelected(*control);
}

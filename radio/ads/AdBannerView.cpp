/*
 * Loads an ad sized to the banner, swaps in its image and tells the delegate.
 * recordImpressionIfShown counts each ad once, when the banner sits visibly in a window; this is
 * checked on arrival and on each move to a superview. A tap opens the click address.
 */
#include "radio/ads/AdBannerView.hpp"

#include "platform/ThreadCheck.hpp"
#include "ui/Application.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/Window.hpp"

namespace ads {

AdBannerView::AdBannerView(ui::Size adSize, std::shared_ptr<AdLoader> loader)
    : View(ui::Rect(0, 0, adSize.width, adSize.height))
    , loader_(loader ? std::move(loader) : std::make_shared<AdLoader>())
    , imageView_(ui::make<ui::ImageView>(ui::Rect(0, 0, adSize.width, adSize.height))) {
    imageView_->setContentMode(ui::ContentMode::AspectFit);
    imageView_->setUserInteractionEnabled(false);
    addSubview(imageView_);
    // A tap, not any touch that ends here: a scroll that started on the banner opens nothing.
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer& tap) {
        if (tap.state() == ui::GestureState::Ended) openClick();
    }));
}

void AdBannerView::loadRequest(AdRequest request) {
    platform::assertMainThread();
    // The banner's own unit and current bounds replace whatever the caller set, so the ad matches
    // the view.
    request.adUnit = adUnit_;
    request.size = bounds().size;
    std::weak_ptr<View> weak = weak_from_this();
    loader_->load(request, [weak](std::optional<Ad> ad, const std::string& error) {
        // Held weakly: a banner freed before the answer arrives gets no callback.
        auto self = std::static_pointer_cast<AdBannerView>(weak.lock());
        if (!self) return;
        auto delegate = self->delegate_.lock();
        if (!ad) {
            if (delegate) delegate->adViewDidFailToReceiveAd(*self, error);
            return;
        }
        self->ad_ = std::move(*ad);
        // A new ad has not been counted yet, even if the previous one was.
        self->impressionRecorded_ = false;
        self->imageView_->setImage(self->ad_.image);
        self->setNeedsDisplay();
        if (delegate) delegate->adViewDidReceiveAd(*self);
        self->recordImpressionIfShown();
    });
}

void AdBannerView::recordImpressionIfShown() {
    if (impressionRecorded_ || !hasAd()) return;
    // Any hidden ancestor, or one with alpha below 0.01, means the ad is not seen.
    for (const View* view = this; view; view = view->superview())
        if (view->isHidden() || view->alpha() < 0.01) return;
    // Only a view tree rooted in a window is on screen.
    if (!dynamic_cast<ui::Window*>(rootView())) return;
    impressionRecorded_ = true;
    AdLoader::ping(ad_.impressionUrl);
}

void AdBannerView::didMoveToSuperview() {
    // An ad that arrived before the banner was placed gets counted here.
    recordImpressionIfShown();
}

void AdBannerView::openClick() {
    if (hasAd() && !ad_.clickUrl.empty()) ui::Application::shared().openURL(ad_.clickUrl);
}

void AdBannerView::describe(std::string& out) const {
    out += " unit=" + adUnit_ + (hasAd() ? " ad" : " empty");
}

} // namespace ads

/*
 * Loads one full-screen ad, then on request builds a black screen holding the picture and a close
 * button, and presents it. Presenting pings the impression address, and close dismisses the screen
 * and tells the delegate.
 */
#include "radio/ads/AdInterstitial.hpp"

#include "platform/ThreadCheck.hpp"
#include "platform/WeakCall.hpp"
#include "ui/Application.hpp"
#include "ui/Button.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/ImageView.hpp"

namespace ads {

namespace {
constexpr double CloseSize = 44;
constexpr double CloseMargin = 8;
} // namespace

AdInterstitial::AdInterstitial(std::string adUnit, std::shared_ptr<AdLoader> loader)
    : adUnit_(std::move(adUnit))
    , loader_(loader ? std::move(loader) : std::make_shared<AdLoader>()) {}

void AdInterstitial::loadRequest(AdRequest request) {
    platform::assertMainThread();
    request.adUnit = adUnit_;
    std::weak_ptr<AdInterstitial> weak = weak_from_this();
    loader_->load(request, [weak](std::optional<Ad> ad, const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        // Held weakly, the delegate is told only if it still exists.
        auto delegate = self->delegate_.lock();
        if (!ad) {
            if (delegate) delegate->interstitialDidFailToReceiveAd(*self, error);
            return;
        }
        self->ad_ = std::move(*ad);
        if (delegate) delegate->interstitialDidReceiveAd(*self);
    });
}

bool AdInterstitial::presentFromRootViewController(ui::ViewController& presenter) {
    platform::assertMainThread();
    // Refuses when no image has loaded, this ad was already presented, or the presenter already
    // shows another screen.
    if (!isReady() || presenter.presentedViewController()) return false;
    screen_ = std::make_shared<ui::ViewController>();
    auto view = screen_->view();
    view->setBackgroundColor(ui::Color::black());
    const ui::Rect bounds = presenter.view()->bounds();
    auto picture = ui::make<ui::ImageView>(bounds);
    picture->setImage(ad_.image);
    picture->setContentMode(ui::ContentMode::AspectFit);
    // The tap handler keeps its own copy of the address instead of reaching back into this object.
    const std::string click = ad_.clickUrl;
    picture->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([click](ui::GestureRecognizer& tap) {
            if (tap.state() == ui::GestureState::Ended && !click.empty())
                ui::Application::shared().openURL(click);
        }));
    view->addSubview(picture);
    auto closeButton = ui::make<ui::Button>(
        ui::Rect(bounds.width() - CloseSize - CloseMargin, CloseMargin + 20, CloseSize, CloseSize));
    closeButton->setTitle("\u2715");
    closeButton->setTitleColor(ui::Color::whiteColor());
    closeButton->addAction(ui::ControlEvent::TouchUpInside, platform::weakCall(this, &AdInterstitial::close));
    view->addSubview(closeButton);
    // Set before presenting, so isReady is false from here on and a second call returns false.
    presented_ = true;
    presenter.presentViewController(screen_, true);
    // The impression is counted right after asking the presenter to show the screen.
    AdLoader::ping(ad_.impressionUrl);
    return true;
}

void AdInterstitial::close() {
    if (!presented_ || !screen_) return;
    // screen_ is cleared first, so a second close, such as a double tap, returns at the check
    // above.
    auto screen = std::move(screen_);
    std::weak_ptr<AdInterstitial> weak = weak_from_this();
    if (auto presenter = screen->presentingViewController()) {
        // The delegate hears of the dismissal only when the animation ends, and only if this
        // object and the delegate both still exist.
        presenter->dismissViewController(true, [weak] {
            if (auto self = weak.lock()) {
                if (auto delegate = self->delegate_.lock()) delegate->interstitialDidDismissScreen(*self);
            }
        });
    } else if (auto delegate = delegate_.lock()) {
        delegate->interstitialDidDismissScreen(*this);
    }
}

} // namespace ads

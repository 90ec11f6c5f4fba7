#include "mainscreen/classic/KRClassicAdSpace.hpp"

#include "mainscreen/classic/ClassicMetrics.hpp"
#include "mainscreen/classic/KRAdHeaderPresenter.hpp"
#include "platform/RunLoop.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "radio/ui/UIButtonWithBlock.hpp"
#include "ui/Animation.hpp"

#include <algorithm>

namespace {

// The container's "Force close" button, on phones and tablets alike.
constexpr double ForceCloseY = 32, ForceCloseHeight = 30;

} // namespace

KRClassicAdSpace::KRClassicAdSpace(ui::ViewPtr framedView, ui::ViewPtr contentPanel, ui::ViewPtr channelStrip)
    : framedView_(std::move(framedView))
    , contentPanel_(std::move(contentPanel))
    , channelStrip_(std::move(channelStrip)) {}

void KRClassicAdSpace::start(const std::shared_ptr<ui::ViewController>& screen,
                             const std::shared_ptr<KRMainControllerDelegate>& delegate) {
    if (started_) return;
    started_ = true;
    KRAdManager::sharedManager().launchAdManagerWithViewController(screen, delegate);
    KRAdManager::actionCompleted();
}

void KRClassicAdSpace::show(ui::ViewPtr adView, ui::Size size) {
    if (!adView) return;
    const double Hh =
        classic::pick(KRAdHeaderPresenter::HeaderHeight, KRAdHeaderPresenter::HeaderHeightTablet);
    const ui::Rect panel = contentPanel_->frame();
    const double w = size.width, h = size.height;
    auto holder = ui::make<ui::View>(ui::Rect(0, Hh, w, h));
    adView->setFrame({0, 0, w, h});
    holder->addSubview(adView);
    const double x = (panel.width() - w) / 2;
    double y = h <= panel.height() ? panel.y() + (panel.height() - (h + Hh)) / 2
                                   : panel.y() + panel.height() - (h + Hh);
    // The channel strip stands above the panel: a banner taller than the panel (the podcast bar
    // takes some of it) runs past the panel's bottom rather than over the strip's play button, and
    // its header with "Close" stays in view.
    if (channelStrip_ && channelStrip_->superview()) {
        const ui::Rect strip =
            channelStrip_->superview()->convertRectTo(channelStrip_->frame(), framedView_.get());
        y = std::max(y, strip.maxY());
    }
    if (container_) container_->removeFromSuperview();
    container_ = ui::make<ui::View>(ui::Rect(x, y, w, h + Hh));
    if (const auto& header = KRAdManager::sharedManager().adHeader())
        container_->addSubview(KRAdHeaderPresenter::makeHeader(*header));
    // The same place on both devices; the holder, added after it, covers it where they overlap.
    auto forceClose = ui::make<UIButtonWithBlock>(ui::Rect(0, ForceCloseY, w, ForceCloseHeight));
    forceClose->setTitle("Force close");
    std::weak_ptr<KRClassicAdSpace> weak = weak_from_this();
    forceClose->setActionBlock([weak] {
        if (auto self = weak.lock()) self->hide();
    });
    container_->addSubview(forceClose);
    container_->addSubview(holder);
    framedView_->addSubview(container_);
    // A finger already on its way to what lay here must reach it, not the banner that came over it
    // meanwhile: the banner takes no touch until the listener has had time to see it.
    container_->setUserInteractionEnabled(false);
    std::weak_ptr<ui::View> shown = container_;
    untouchable_ = platform::RunLoop::main().after(TouchDelay, [shown] {
        if (auto container = shown.lock()) container->setUserInteractionEnabled(true);
    });
}

void KRClassicAdSpace::hide() {
    auto container = container_;
    if (!container) return;
    std::weak_ptr<KRClassicAdSpace> weak = weak_from_this();
    ui::animate(
        FadeDuration, [&] { container->setAlpha(0); },
        [weak, container](bool) {
            container->removeFromSuperview();
            auto self = weak.lock();
            if (self && self->container_ == container) self->container_.reset();
        });
}

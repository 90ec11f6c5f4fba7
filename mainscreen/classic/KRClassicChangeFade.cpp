#include "mainscreen/classic/KRClassicChangeFade.hpp"

#include "platform/RunLoop.hpp"
#include "ui/Animation.hpp"

namespace {

constexpr double StripShrink = 0.9, BandShrink = 0.94;

// The work that follows a fade-out. A newer change that fades the same views takes the fade over
// and ends this one at once, in the middle of setting its own values: the work then waits for the
// loop's next turn, so that the views fade back in after the newer change rather than before it
// (which would leave them faded out for good).
ui::AnimationCompletion afterFadeOut(std::function<void()> work) {
    return [work = std::move(work)](bool finished) {
        if (finished)
            work();
        else
            platform::RunLoop::main().post(work);
    };
}

} // namespace

KRClassicChangeFade::KRClassicChangeFade(std::shared_ptr<ui::ScrollView> strip, ui::ViewPtr band,
                                         ui::ViewPtr framedView)
    : strip_(std::move(strip))
    , band_(std::move(band))
    , framedView_(std::move(framedView)) {}

void KRClassicChangeFade::channelChange(std::function<void()> swap, std::function<void()> settle) {
    ui::animate(
        Duration,
        [&] {
            strip_->setTransform(ui::Transform::scale(StripShrink, StripShrink));
            strip_->setAlpha(0);
            band_->setTransform(ui::Transform::scale(BandShrink, BandShrink));
            band_->setAlpha(0);
        },
        afterFadeOut([weak = weak_from_this(), swap = std::move(swap), settle = std::move(settle)] {
            auto self = weak.lock();
            if (!self) return;
            swap();
            auto strip = self->strip_;
            auto band = self->band_;
            strip->setTransform(ui::Transform::identity());
            const ui::Rect f = strip->frame();
            strip->setFrame({self->framedView_->bounds().width(), f.y(), f.width(), f.height()});
            ui::animate(Duration, [&] {
                band->setTransform(ui::Transform::identity());
                band->setAlpha(1);
                strip->setFrame({0, f.y(), f.width(), f.height()});
                strip->setAlpha(1);
            });
            settle();
        }));
}

void KRClassicChangeFade::trackChange(std::function<void()> swap) {
    ui::animate(
        Duration,
        [&] {
            band_->setTransform(ui::Transform::scale(BandShrink, BandShrink));
            band_->setAlpha(0);
        },
        afterFadeOut([weak = weak_from_this(), swap = std::move(swap)] {
            auto self = weak.lock();
            if (!self) return;
            swap();
            auto band = self->band_;
            ui::animate(Duration, [&] {
                band->setTransform(ui::Transform::identity());
                band->setAlpha(1);
            });
        }));
}

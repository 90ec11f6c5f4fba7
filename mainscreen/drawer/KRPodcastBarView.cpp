/*
 * Shows an episode's progress with a stretched bar image, a handle image moved along it, a drag
 * target centred on the handle, and the elapsed and duration texts side by side. seek_ ticks while
 * the view has a superview. Each tick reads the player's time and moves the handle and the texts.
 * Dragging turns the finger's x into a fraction of the track and shows that time along the same
 * path, which also updates nowPlaying.
 */
#include "mainscreen/drawer/KRPodcastBarView.hpp"

#include "radio/ui/NSStringFontSize.hpp"
#include "radio/ui/UILabelLabelWithStyle.hpp"
#include "ui/Image.hpp"
#include "ui/Screen.hpp"

#include <algorithm>
#include <cmath>

namespace {
// Phone values; tablets double them, except the track inset, which grows less.
constexpr double kHandleLeft = 4, kHandleTop = 2, kTrackInset = 15, kTabletTrackInset = 22;
constexpr double kDragHandleSide = 22, kTabletDragHandleSide = 88;
constexpr double kLabelTop = 20, kLabelHeight = 16, kDurationWidth = 100;
// Doubles the value on tablets.
double scaled(double value) {
    return ui::isTablet() ? 2 * value : value;
}
} // namespace

KRPodcastBarView::KRPodcastBarView(const ui::Rect& frame, KRPodcastClock clock)
    : View(frame)
    , seek_(std::move(clock)) {
    setBackgroundColor(ui::Color::clear());
    barView_ = ui::make<ui::ImageView>(ui::Rect({0, 0}, frame.size));
    barView_->setImage(ui::Image::named("podcastBar"));
    barView_->setContentMode(ui::ContentMode::ScaleToFill);
    addSubview(barView_);
    // This view is sized from its image; only its origin is set here.
    barDragView_ = ui::make<ui::ImageView>(ui::Image::named("podcastBarHandle"));
    barDragView_->setFrame({scaled(kHandleLeft), scaled(kHandleTop), barDragView_->frame().width(),
                            barDragView_->frame().height()});
    addSubview(barDragView_);
    elapsedLabel_ = ui::make<ui::Label>();
    UILabelLabelWithStyle::setStyle(*elapsedLabel_, "PodcastElapsed");
    durationLabel_ = ui::make<ui::Label>();
    UILabelLabelWithStyle::setStyle(*durationLabel_, "PodcastDuration");
    addSubview(elapsedLabel_);
    addSubview(durationLabel_);
    const double side = ui::isTablet() ? kTabletDragHandleSide : kDragHandleSide;
    // This square takes the pans instead of the handle image, which only shows; its x is read in
    // the bar's coordinates.
    dragHandle_ = ui::make<ui::View>(ui::Rect(0, 0, side, side));
    dragHandle_->setCenter(barDragView_->center());
    dragHandle_->addGestureRecognizer(std::make_shared<ui::PanGestureRecognizer>(
        [this](ui::GestureRecognizer& pan) { dragHandleMoved(pan.state(), pan.locationIn(this).x); }));
    addSubview(dragHandle_);
}

void KRPodcastBarView::didMoveToSuperview() {
    // The clock runs only while the bar is in a view hierarchy.
    if (superview())
        seek_.start([this] { updatePodcastPosition(); });
    else
        seek_.stop();
}

void KRPodcastBarView::updatePodcastPosition() {
    // When seek_ refuses the tick, nothing moves.
    if (!seek_.beginTick()) return;
    const double elapsed = seek_.elapsed();
    if (std::isnan(elapsed)) return;
    const double duration = seek_.duration();
    // With no known duration, only the elapsed text updates and the handle stays where it is.
    if (std::isnan(duration)) {
        updateWithElapsedSecs(static_cast<long>(elapsed));
        return;
    }
    // The texts take the player's own time: a time computed back from the fraction can fall just
    // short of a whole second and show the one before.
    setProgressBar(elapsed / duration);
    showTime(elapsed, duration);
}

void KRPodcastBarView::setProgressBar(double fraction) {
    const double inset = ui::isTablet() ? 2 * kTrackInset : kTrackInset;
    ui::Rect frame = barDragView_->frame();
    // For example, on a phone 320 wide at fraction 0.5: x = 4 + floor(0.5 * 305) = 156.
    frame.origin = {scaled(kHandleLeft) + std::floor(fraction * (bounds().width() - inset)),
                    scaled(kHandleTop)};
    barDragView_->setFrame(frame);
    dragHandle_->setCenter(barDragView_->center());
}

double KRPodcastBarView::textWidth(const std::string& text) const {
    return std::ceil(NSStringFontSize::textSizeWithFont(text, durationLabel_->font()).width);
}

void KRPodcastBarView::updateWithElapsedSecs(long seconds) {
    const std::string text = KRPodcastSeek::formatTime(static_cast<double>(seconds));
    elapsedLabel_->setText(text);
    // The label is exactly as wide as its measured text, rounded up.
    elapsedLabel_->setFrame({scaled(2), scaled(kLabelTop), textWidth(text), scaled(kLabelHeight)});
}

void KRPodcastBarView::updateProgressTextWithPercentage(double fraction) {
    const double duration = seek_.duration();
    if (!std::isnan(duration)) showTime(fraction * duration, duration);
}

void KRPodcastBarView::showTime(double t, double duration) {
    seek_.showTime(t);
    updateWithElapsedSecs(static_cast<long>(t));
    durationLabel_->setText("/ " + KRPodcastSeek::formatTime(duration));
    if (nowPlaying) nowPlaying->updatePodcastTime(elapsedLabel_->text(), durationLabel_->text());
    const double w = textWidth(elapsedLabel_->text());
    // The duration text starts 2 points (4 on a tablet) after the elapsed text ends.
    durationLabel_->setFrame(
        {w + scaled(2), scaled(kLabelTop), scaled(kDurationWidth), scaled(kLabelHeight)});
}

void KRPodcastBarView::dragHandleMoved(ui::GestureState state, double x) {
    // seek_ decides from the gesture state whether this movement should seek.
    if (!seek_.dragStateChanged(state)) return;
    const double left = scaled(kHandleLeft);
    const double track = bounds().width() - (ui::isTablet() ? kTabletTrackInset : kTrackInset);
    // A track of zero or less would make the division below meaningless.
    if (track <= 0) return;
    // For example, on a phone 320 wide the track is 305: an x of 0 clamps to 4, giving 0, and an x
    // of 400 clamps to 309, giving 1.
    const double fraction = (std::clamp(x, left, left + track) - left) / track;
    updateProgressTextWithPercentage(fraction);
    setProgressBar(fraction);
}

#include "mainscreen/classic/KRPodcastPlayer.hpp"

#include "playback/KROfflinePlayer.hpp"
#include "radio/ui/UIFontKovra.hpp"
#include "ui/Image.hpp"
#include "ui/Screen.hpp"

#include <algorithm>
#include <cmath>

namespace {
// Phone values; tablets double them.
constexpr double kHandleY = 14, kDragHandleSide = 22, kLabelGap = 4, kLabelHeight = 18, kDurationX = 50;
// The elapsed time keeps off the screen's edge, where its first digit would be cut.
constexpr double kEdgeInset = 4;
constexpr double kPlayedHeight = 4, kTabletPlayedHeight = 13;
constexpr int kTimeFontStyle = 44;
// The unplayed part of the track, and the remaining time, dark enough to read on the bar's grey.
constexpr ui::Color kTrackColour = ui::Color::white(0.45);
constexpr ui::Color kRemainingColour = ui::Color::white(0.33);
double scaled(double value) {
    return ui::isTablet() ? 2 * value : value;
}
double playedHeight() {
    return ui::isTablet() ? kTabletPlayedHeight : kPlayedHeight;
}
} // namespace

KRPodcastPlayer::KRPodcastPlayer(const ui::Rect& frame, KRPodcastClock clock)
    : View(frame)
    , seek_(std::move(clock)) {
    setBackgroundColor(ui::Color::white(0.83));
    // The track lies along the top edge: the played part is the bar's own picture, shown through
    // the mask over the track's whole length.
    trackView_ = ui::make<ui::View>(ui::Rect(0, 0, progressWidth(), playedHeight()));
    trackView_->setBackgroundColor(kTrackColour);
    addSubview(trackView_);
    progressView_ = ui::make<ui::ImageView>(
        ui::Image::named(ui::isTablet() ? "podcastPlayerBaripad" : "podcastPlayerBar"));
    progressMask_ = ui::make<ui::View>();
    progressMask_->setBackgroundColor(ui::Color::black());
    progressView_->setMask(progressMask_);
    addSubview(progressView_);
    barView_ = ui::make<ui::ImageView>(ui::Image::named("podcastBarHandle"));
    // The knob grows with the tablet's doubled drag handle and track, as far as the times below it
    // leave room: they start under the track, below the knob's middle.
    const ui::Size knob = barView_->frame().size;
    const double room = 2 * (progressView_->frame().height() + kLabelGap - scaled(kHandleY));
    const double side = std::min(scaled(knob.height), std::max(knob.height, room));
    barView_->setFrame({0, 0, knob.width * side / knob.height, side});
    dragHandle_ = ui::make<ui::View>(ui::Rect(0, 0, scaled(kDragHandleSide), scaled(kDragHandleSide)));
    dragHandle_->setBackgroundColor(ui::Color::clear());
    dragHandle_->setBackgroundColor(ui::Color(0, 1, 0, 0.3));
    dragHandle_->addGestureRecognizer(std::make_shared<ui::PanGestureRecognizer>(
        [this](ui::GestureRecognizer& pan) { dragHandleMoved(pan.state(), pan.locationIn(this).x); }));
    setProgressBar(0);
    const double h = progressView_->frame().height();
    const double inset = scaled(kEdgeInset);
    elapsedLabel_ =
        ui::make<ui::Label>(ui::Rect(inset, h + kLabelGap, progressX() - inset, scaled(kLabelHeight)));
    elapsedLabel_->setText("0:00");
    elapsedLabel_->setFont(UIFontKovra::fontForElement(kTimeFontStyle));
    elapsedLabel_->setTextColor(ui::Color::black());
    elapsedLabel_->setTextAlignment(ui::TextAlignment::Left);
    // On a tablet the remaining time starts twice as far in, as its font is twice as large: at 50 it
    // would run into the elapsed time.
    durationLabel_ =
        ui::make<ui::Label>(ui::Rect(scaled(kDurationX), h + kLabelGap, progressX(), scaled(kLabelHeight)));
    durationLabel_->setFont(UIFontKovra::fontForElement(kTimeFontStyle));
    durationLabel_->setTextColor(kRemainingColour);
    durationLabel_->setTextAlignment(ui::TextAlignment::Left);
    addSubview(elapsedLabel_);
    addSubview(durationLabel_);
    addSubview(barView_);
    addSubview(dragHandle_);
    seek_.start([this] { updatePlaybackUI(); });
}

void KRPodcastPlayer::didMoveToSuperview() {
    if (!superview()) seek_.stop();
}

double KRPodcastPlayer::progressX() {
    return ui::isTablet() ? TabletTrackX : TrackX;
}
double KRPodcastPlayer::progressWidth() {
    return ui::isTablet() ? TabletTrackWidth : TrackWidth;
}

void KRPodcastPlayer::requestPlay() {
    KROfflinePlayer::sharedPlayer().resume();
}
void KRPodcastPlayer::requestPause() {
    KROfflinePlayer::sharedPlayer().pause();
}

void KRPodcastPlayer::updatePlaybackUI() {
    if (!seek_.beginTick()) return;
    const double elapsed = seek_.elapsed();
    if (std::isnan(elapsed)) return;
    elapsedLabel_->setText(KRPodcastSeek::formatTime(elapsed));
    const double duration = seek_.duration();
    if (std::isnan(duration)) return;
    durationLabel_->setText("-" + KRPodcastSeek::formatTime(duration - elapsed));
    setProgressBar(elapsed / duration);
}

void KRPodcastPlayer::setProgressBar(double fraction) {
    const double x = progressX() + fraction * progressWidth();
    barView_->setCenter({x, scaled(kHandleY)});
    dragHandle_->setCenter({x, scaled(kHandleY)});
    progressMask_->setFrame({0, 0, fraction * progressWidth(), playedHeight()});
}

void KRPodcastPlayer::updateProgressTextWithPercentage(double fraction) {
    const double duration = seek_.duration();
    if (std::isnan(duration)) return;
    const double t = fraction * duration;
    seek_.showTime(t);
    elapsedLabel_->setText(KRPodcastSeek::formatTime(t));
    durationLabel_->setText("-" + KRPodcastSeek::formatTime(duration - t));
}

void KRPodcastPlayer::dragHandleMoved(ui::GestureState state, double x) {
    if (!seek_.dragStateChanged(state)) return;
    const double fraction =
        (std::clamp(x, progressX(), progressX() + progressWidth()) - progressX()) / progressWidth();
    updateProgressTextWithPercentage(fraction);
    setProgressBar(fraction);
}

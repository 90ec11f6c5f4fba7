/*
 * Seeking sits between the bar's ticks and its pan: showTime records each time shown, beginTick
 * seeks a pending drag time once and clears it, and dragEnded seeks to the last time shown. Each
 * clock function is checked before use, so an empty clock reads NaN and never seeks.
 */
#include "mainscreen/timeline/KRPodcastSeek.hpp"

#include "playback/KROfflinePlayer.hpp"

#include <cmath>
#include <cstdio>

KRPodcastClock KRPodcastClock::offlinePlayer() {
    return {[] { return KROfflinePlayer::sharedPlayer().contentElapsed(); },
            [] { return KROfflinePlayer::sharedPlayer().contentDuration(); },
            [](double seconds) { KROfflinePlayer::sharedPlayer().setPlaybackPosition(seconds); }};
}

KRPodcastSeek::KRPodcastSeek(KRPodcastClock clock)
    : clock_(std::move(clock)) {}

KRPodcastSeek::~KRPodcastSeek() {
    stop();
}

void KRPodcastSeek::start(std::function<void()> tick) {
    // Stopping first keeps a second start from leaving two timers running.
    stop();
    running_ = true;
    timer_ = platform::RunLoop::main().every(TickInterval, std::move(tick));
}

void KRPodcastSeek::stop() {
    timer_.cancel();
    running_ = false;
}

bool KRPodcastSeek::beginTick() {
    if (!isDragging_) return true;
    // Pending times are 0 or above, as NoPendingSeek is -1.
    if (dragSeekTime_ >= 0) {
        if (clock_.seek) clock_.seek(dragSeekTime_);
        dragSeekTime_ = NoPendingSeek;
    }
    return false;
}

double KRPodcastSeek::elapsed() const {
    return clock_.elapsed ? clock_.elapsed() : NAN;
}

double KRPodcastSeek::duration() const {
    const double length = clock_.duration ? clock_.duration() : NAN;
    // NaN fails the test too, so it stays NaN.
    return length > 0 ? length : NAN;
}

void KRPodcastSeek::dragBegan() {
    isDragging_ = true;
    dragSeekTime_ = NoPendingSeek;
}

void KRPodcastSeek::dragEnded() {
    isDragging_ = false;
    dragSeekTime_ = NoPendingSeek;
    if (clock_.seek) clock_.seek(lastDragTime_);
}

bool KRPodcastSeek::dragStateChanged(ui::GestureState state) {
    if (state == ui::GestureState::Began) dragBegan();
    if (state == ui::GestureState::Ended) dragEnded();
    return state == ui::GestureState::Changed;
}

void KRPodcastSeek::showTime(double seconds) {
    dragSeekTime_ = seconds;
    lastDragTime_ = seconds;
}

std::string KRPodcastSeek::formatTime(double seconds) {
    // NaN, infinite and negative times show 0:00; 125.7 shows 2:05.
    const long whole = std::isfinite(seconds) && seconds > 0 ? static_cast<long>(seconds) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

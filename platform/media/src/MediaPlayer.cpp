/*
 * Runs a player on the main thread that drives one background thread through a shared Shared
 * object. Each constructor records the address and calls start, which fills Shared and launches
 * the thread on Shared::run. play, pause and seek set request fields under the mutex and notify
 * wake; status, error and duration read what the main thread was last told. The thread reports
 * back through postStatus, postEnded and postSeeked, whose main-loop tasks do nothing once the
 * destructor has set closed. setRate starts the progress timer only while playing and cancels it
 * otherwise.
 */
#include "media/MediaPlayer.hpp"

#include "MediaInput.hpp"
#include "MediaPlayerShared.hpp"
#include "platform/ThreadCheck.hpp"

#include <algorithm>

namespace media {

bool MediaPlayer::isAcceptedAddress(std::string_view address) {
    return MediaInput::inputUrlFor(address).has_value();
}

MediaPlayer::MediaPlayer(std::string address, Observer observer)
    : MediaPlayer(std::move(address), std::move(observer), Options{}) {}

MediaPlayer::MediaPlayer(std::string address, Observer observer, Options options)
    : shared_(std::make_shared<Shared>())
    , address_(std::move(address)) {
    start(false, std::move(observer), std::move(options));
}

MediaPlayer::MediaPlayer(File file, Observer observer, Options options)
    : shared_(std::make_shared<Shared>())
    , address_(std::move(file.path)) {
    start(true, std::move(observer), std::move(options));
}

void MediaPlayer::start(bool localFile, Observer observer, Options options) {
    platform::assertMainThread();
    shared_->address = address_;
    shared_->localFile = localFile;
    shared_->options = std::move(options);
    shared_->observer = std::move(observer);
    // The thread holds the shared state, not the player: it never outlives the destructor's join.
    shared_->thread = std::thread([shared = shared_] { shared->run(); });
}

// quit wakes the thread from its wait on wake. abortIo makes FFmpeg's interrupt callback end a
// blocking network call, and interrupt() ends a blocking sink write. All are set before the join,
// so it cannot hang. closed is set only after the join, so tasks still queued on the main loop
// find it and skip the observer.
MediaPlayer::~MediaPlayer() {
    platform::assertMainThread();
    {
        std::lock_guard lock(shared_->mutex);
        shared_->quit = true;
        shared_->abortIo = true;
        if (shared_->sink) shared_->sink->interrupt();
        shared_->wake.notify_all();
    }
    if (shared_->thread.joinable()) shared_->thread.join();
    shared_->closed = true;
    shared_->progressTimer.cancel();
}

void MediaPlayer::play() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->playing = true;
        shared_->wake.notify_all();
    }
    // After a failure the request flag is still set, but the rate stays 0 and no progress timer
    // starts.
    if (shared_->status != Status::Failed) shared_->setRate(true);
}

void MediaPlayer::pause() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->playing = false;
    }
    shared_->setRate(false);
}

void MediaPlayer::seek(double seconds) {
    // Traced: seek(-3) and seek(NaN) give 0; seek(500) with a known duration of 300 gives 300.
    // With no duration yet, only the lower bound applies.
    if (!(seconds >= 0)) seconds = 0; // also NaN
    if (shared_->duration) seconds = std::min(seconds, *shared_->duration);
    std::lock_guard lock(shared_->mutex);
    shared_->seekTo = seconds;
    // position is set at once, so currentTime shows the target before the thread has done the
    // seek.
    shared_->position = seconds;
    shared_->wake.notify_all();
}

double MediaPlayer::rate() const {
    return shared_->rate ? 1.0 : 0.0;
}
double MediaPlayer::currentTime() const {
    return shared_->position;
}
std::optional<double> MediaPlayer::duration() const {
    return shared_->duration;
}
MediaPlayer::Status MediaPlayer::status() const {
    return shared_->status;
}
std::string MediaPlayer::error() const {
    return shared_->error;
}
const std::string& MediaPlayer::address() const {
    return address_;
}

// The old timer is cancelled before a new one may start, so repeated play calls never leave two
// timers ticking.
void MediaPlayer::Shared::setRate(bool playingNow) {
    rate = playingNow;
    progressTimer.cancel();
    if (!playingNow || options.progressInterval <= 0 || !observer.progress) return;
    // The timer holds only a weak reference, so it never keeps Shared alive. Each tick also checks
    // closed and rate, because a pause or the destructor may come between ticks.
    progressTimer = platform::RunLoop::main().every(options.progressInterval, [weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self || self->closed || !self->rate) return;
        auto progress = self->observer.progress; // the block may destroy the player
        progress(self->position);
    });
}

void MediaPlayer::Shared::postStatus(Status newStatus, std::string text, std::optional<double> length) {
    // The task holds a strong reference, so Shared outlives it even if the player is destroyed
    // first. The closed check keeps the observer from being called after the destructor.
    platform::post([self = shared_from_this(), newStatus, text = std::move(text), length] {
        if (self->closed) return;
        self->status = newStatus;
        self->error = text;
        self->duration = length;
        // A failure also stops progress reports.
        if (newStatus == Status::Failed) self->setRate(false);
        if (auto changed = self->observer.statusChanged) changed(newStatus, text);
    });
}

void MediaPlayer::Shared::postEnded() {
    platform::post([self = shared_from_this()] {
        if (self->closed) return;
        self->setRate(false);
        if (auto ended = self->observer.ended) ended();
    });
}

void MediaPlayer::Shared::postSeeked(double seconds) {
    platform::post([self = shared_from_this(), seconds] {
        if (self->closed) return;
        if (auto seeked = self->observer.seeked) seeked(seconds);
    });
}

} // namespace media

/*
 * Plays a recording or an address through a MediaPlayer after probing the file for audio, so that
 * make() fails up front when there is none. State is shared with the media player's callbacks only
 * through a weak_ptr. Its playing flag records whether the caller asked for playback, so
 * finished() is reported only for playback the caller started. All calls belong on the main
 * thread.
 */
#include "media/AudioPlayer.hpp"

#include "media/ffmpeg/Error.hpp"
#include "media/ffmpeg/Handles.hpp"
#include "platform/Log.hpp"
#include "platform/ThreadCheck.hpp"

#include <optional>

namespace media {
namespace {

// The length of the file's audio, or nothing (error set) when it has none.
std::optional<double> probeAudio(const std::string& path, std::string& error) {
    // Called before the first library call so that the open and the probe below log only errors.
    ffmpeg::quietLibraryLog();
    AVFormatContext* raw = nullptr;
    // "file:" keeps a path with a colon from naming another protocol.
    int rc = avformat_open_input(&raw, ("file:" + path).c_str(), nullptr, nullptr);
    if (rc < 0) {
        error = path + ": " + ffmpeg::errorText(rc);
        return std::nullopt;
    }
    ffmpeg::Input input(raw);
    // Reading stream info decodes a little of the file so that the streams and their parameters
    // are known before an audio stream is looked for.
    rc = avformat_find_stream_info(input.get(), nullptr);
    if (rc < 0 || av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) < 0) {
        error = path + ": no audio";
        return std::nullopt;
    }
    // The length comes in AV_TIME_BASE units (microseconds): 90,000,000 gives 90.0 s. An unknown
    // length is 0, not a failure.
    return input->duration > 0 ? double(input->duration) / AV_TIME_BASE : 0.0;
}

} // namespace

// playing is set by play() and cleared by pause(), stop(), a failure or the end; the probed
// duration stands in until the player knows its own.
struct AudioPlayer::State {
    Observer observer;
    std::unique_ptr<MediaPlayer> player;
    double duration = 0;
    bool playing = false;
};

std::unique_ptr<AudioPlayer> AudioPlayer::make(const std::string& path, Observer observer, std::string& error,
                                               MediaPlayer::Options options) {
    platform::assertMainThread();
    auto duration = probeAudio(path, error);
    if (!duration) {
        platform::logf("Audio player: %s", error.c_str());
        return nullptr;
    }
    return std::unique_ptr<AudioPlayer>(
        new AudioPlayer(path, std::move(observer), std::move(options), *duration));
}

AudioPlayer::AudioPlayer(const std::string& path, Observer observer, MediaPlayer::Options options,
                         double duration)
    : state_(std::make_shared<State>()) {
    state_->observer = std::move(observer);
    // Kept as a fallback for duration() until the media player reports a length.
    state_->duration = duration;
    // The media player's reports come on the main loop and stop with it; the state outlives neither.
    MediaPlayer::Observer events;
    std::weak_ptr<State> weak = state_;
    events.statusChanged = [weak](MediaPlayer::Status status, const std::string& error) {
        auto state = weak.lock();
        // Loading and ReadyToPlay need nothing here; only a failure is passed on.
        if (!state || status != MediaPlayer::Status::Failed) return;
        platform::logf("Audio player: %s", error.c_str());
        const bool wasPlaying = state->playing;
        state->playing = false;
        if (state->observer.decodeError) state->observer.decodeError(error);
        // decodeError is reported for every failure, but finished(false) only when playback had
        // been asked for.
        if (wasPlaying && state->observer.finished) state->observer.finished(false);
    };
    events.ended = [weak] {
        auto state = weak.lock();
        // An end that arrives after pause() or stop() cleared playing is not reported.
        if (!state || !state->playing) return;
        state->playing = false;
        if (state->observer.finished) state->observer.finished(true);
    };
    // 0 turns off the progress timer, since this class forwards no progress.
    options.progressInterval = 0;
    // A path is the app's own file (a recording); anything else is an address, held to the web.
    state_->player =
        path.starts_with('/')
            ? std::make_unique<MediaPlayer>(MediaPlayer::File{path}, std::move(events), std::move(options))
            : std::make_unique<MediaPlayer>(path, std::move(events), std::move(options));
}

AudioPlayer::~AudioPlayer() {
    platform::assertMainThread();
}

bool AudioPlayer::play() {
    platform::assertMainThread();
    // A failed player refuses to play; playing stays false and the caller learns it from the
    // result.
    if (state_->player->status() == MediaPlayer::Status::Failed) return false;
    state_->playing = true;
    state_->player->play();
    return true;
}

void AudioPlayer::pause() {
    platform::assertMainThread();
    state_->playing = false;
    state_->player->pause();
}

void AudioPlayer::stop() {
    platform::assertMainThread();
    pause();
    // stop() is pause plus a rewind; the seek keeps the player paused.
    state_->player->seek(0);
}

bool AudioPlayer::isPlaying() const {
    return state_->playing;
}

double AudioPlayer::currentTime() const {
    return state_->player->currentTime();
}

double AudioPlayer::duration() const {
    // Uses the player's own length once known, otherwise the probed one.
    return state_->player->duration().value_or(state_->duration);
}

} // namespace media

/*
 * Wraps the media recorder and player in the SpeakUpRecorder and SpeakUpPlayer interfaces, each
 * made by a factory function. A function-local static holds the factory pair in force, starting
 * with the real pair. install builds a fresh pair, taking each non-empty factory given and the
 * real one otherwise. pausePlayback quiets the app's own players.
 */
#include "speakup/ui/SpeakUpAudio.hpp"

#include "media/AudioPlayer.hpp"
#include "media/AudioRecorder.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "playback/QDRadioManager.hpp"

namespace {

class DeviceRecorder : public SpeakUpRecorder {
public:
    explicit DeviceRecorder(std::unique_ptr<media::AudioRecorder> recorder)
        : recorder_(std::move(recorder)) {}
    // Turns the device's plain result into the interface's result plus a fixed error text.
    bool prepareToRecord(std::string& error) override {
        if (recorder_->prepareToRecord()) return true;
        error = "the input cannot be opened";
        return false;
    }
    bool record(std::string& error) override {
        if (recorder_->record()) return true;
        error = "the recording cannot start";
        return false;
    }
    void stop() override { recorder_->stop(); }
    bool isRecording() const override { return recorder_->isRecording(); }

private:
    std::unique_ptr<media::AudioRecorder> recorder_;
};

class FilePlayer : public SpeakUpPlayer {
public:
    explicit FilePlayer(std::unique_ptr<media::AudioPlayer> player)
        : player_(std::move(player)) {}
    void play() override { player_->play(); }
    void stop() override { player_->stop(); }

private:
    std::unique_ptr<media::AudioPlayer> player_;
};

std::unique_ptr<SpeakUpRecorder>
makeDeviceRecorder(const std::string& path, SpeakUpRecorder::Callbacks callbacks, std::string& error) {
    media::AudioRecorder::Observer observer;
    observer.finished = std::move(callbacks.finished);
    observer.encodeError = std::move(callbacks.encodeError);
    auto recorder =
        media::AudioRecorder::make(path, media::AudioRecorder::Format{}, std::move(observer), error);
    // On failure the media factory's error passes through and no wrapper is made.
    return recorder ? std::make_unique<DeviceRecorder>(std::move(recorder)) : nullptr;
}

std::unique_ptr<SpeakUpPlayer> makeFilePlayer(const std::string& path, SpeakUpPlayer::Callbacks callbacks,
                                              std::string& error) {
    media::AudioPlayer::Observer observer;
    observer.finished = [finished = callbacks.finished,
                         decodeError = callbacks.decodeError](bool successfully) {
        if (!successfully && decodeError) decodeError("the recording cannot be played");
        if (finished) finished();
    };
    observer.decodeError = std::move(callbacks.decodeError);
    auto player = media::AudioPlayer::make(path, std::move(observer), error);
    return player ? std::make_unique<FilePlayer>(std::move(player)) : nullptr;
}

SpeakUpAudio realAudio() {
    return SpeakUpAudio{makeDeviceRecorder, makeFilePlayer};
}

SpeakUpAudio& installed() {
    // Initialised once, on first use, with the real factories.
    static SpeakUpAudio audio = realAudio();
    return audio;
}

} // namespace

const SpeakUpAudio& SpeakUpAudio::current() {
    return installed();
}

void SpeakUpAudio::install(SpeakUpAudio audio) {
    // Each install starts from the real pair, not from the pair in force. For example, installing
    // only makePlayer keeps the test player alongside the real recorder.
    const SpeakUpAudio real = realAudio();
    installed() = SpeakUpAudio{audio.makeRecorder ? std::move(audio.makeRecorder) : real.makeRecorder,
                               audio.makePlayer ? std::move(audio.makePlayer) : real.makePlayer};
}

namespace speakup {

void pausePlayback() {
    // Whatever their state: a stream still connecting or buffering, or an episode still loading,
    // would otherwise start playing into the recording.
    if (KROfflinePlayer::exists()) KROfflinePlayer::sharedPlayer().pause();
    // The radio manager is paused unconditionally; the offline player only if one exists.
    QDRadioManager::sharedManager().pauseRadioStream();
}

} // namespace speakup

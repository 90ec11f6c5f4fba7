// The Speak Up screen's recorder panel: the recording, its clock and marker, and its playback.

#include "media/AudioSession.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/WeakCall.hpp"
#include "speakup/ui/KRSpeakUpViewController.hpp"
#include "ui/AlertView.hpp"
#include "ui/Animation.hpp"

#include <sys/stat.h>

namespace {

// Alpha of the recording dot at rest.
constexpr double RecCenterAlpha = 0.83;

// Returns the size in bytes, or -1 when stat fails. Callers clamp it to 0 for logging and count
// only a size above 0 as a usable recording.
long long fileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// Activation is attempted only if setting the category succeeded; either way the outcome is only
// logged.
void setSession(const char* category) {
    auto& session = media::AudioSession::shared();
    const bool ok = session.setCategory(category) && session.setActive(true);
    platform::logf("Audio session err = %s", ok ? "(null)" : "cannot activate");
}

} // namespace

// The old recorder is dropped before its file is removed, so the new recorder writes a fresh file
// at the same path. If the factory is missing or fails, audioRecorder_ stays null and
// startRecording reports the failure.
void KRSpeakUpViewController::prepareRecording() {
    const std::string path = recordingPath();
    platform::logf("Recording path %s", path.c_str());
    audioRecorder_.reset();
    platform::removeFile(path);
    setSession("Record");
    auto weak = weakSelf();
    SpeakUpRecorder::Callbacks callbacks;
    callbacks.finished = platform::weakCall(weak, &KRSpeakUpViewController::recorderFinished);
    callbacks.encodeError = [](const std::string& error) {
        platform::logf("Encode Error occurred: %s", error.c_str());
    };
    std::string error;
    const auto& make = SpeakUpAudio::current().makeRecorder;
    audioRecorder_ = make ? make(path, std::move(callbacks), error) : nullptr;
    if (!audioRecorder_) {
        platform::logf("error: %s", error.empty() ? "no recorder" : error.c_str());
        return;
    }
    // A recorder that cannot prepare is discarded, so the next start builds a new one.
    const bool ready = audioRecorder_->prepareToRecord(error);
    platform::logf("Audio recording ready: %d", ready ? 1 : 0);
    if (!ready) {
        platform::logf("error: %s", error.c_str());
        audioRecorder_.reset();
    }
}

void KRSpeakUpViewController::checkMicrophoneAvailable(const std::function<void()>& allowed) {
    // Linux asks no permission for the microphone: the block runs at once.
    allowed();
}

// One button with three states: after a finished recording it plays or stops playback, during a
// recording it stops it, and otherwise it starts one after the microphone check.
void KRSpeakUpViewController::audioRecButtonPressed() {
    if (recordingFinished_) {
        playOrStopRecording();
        return;
    }
    if (recording_) {
        stopRecording();
        return;
    }
    auto weak = weakSelf();
    checkMicrophoneAvailable(platform::weakCall(weak, &KRSpeakUpViewController::startRecording));
}

// A recorder is prepared here only when none is left over; recorderFinished prepares one ahead
// after a failed save.
void KRSpeakUpViewController::startRecording() {
    std::string error;
    if (!audioRecorder_) prepareRecording();
    // A recorder that cannot record leaves the panel idle and says so: a clock running over nothing
    // would end in an offer to send an empty file.
    if (!audioRecorder_ || !audioRecorder_->record(error)) {
        platform::logf("RecordingOK = 0 (%s)", error.empty() ? "no input device" : error.c_str());
        audioRecorder_.reset();
        recorderFailed("Ingen mikrofon kunne åpnes for opptaket.");
        return;
    }
    platform::log("RecordingOK = 1");
    recording_ = true;
    setSession("Record");
    // The clock counts from the moment the recorder runs.
    timeOfRecordingStart_ = platform::RunLoop::main().monotonic();
    auto weak = weakSelf();
    // The earlier timer is cancelled before it is replaced, so only one clock ticks.
    timer_.cancel();
    timer_ = platform::RunLoop::main().every(ClockInterval,
                                             platform::weakCall(weak, &KRSpeakUpViewController::timerTick));
    startBlinking();
}

void KRSpeakUpViewController::recorderFailed(const std::string& message) {
    showError(message);
}

// Example: after 12.4 s the label reads "12 s" and progress is 0.413. After 31.2 s it is capped at
// 30 s with progress 1.0, and the recording stops.
void KRSpeakUpViewController::timerTick() {
    const double elapsed = platform::RunLoop::main().monotonic() - timeOfRecordingStart_;
    const double shown = std::min(elapsed, MaxRecordingSeconds);
    if (auto label = audioRecLabel_.lock()) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f s", shown);
        label->setText(text);
    }
    if (auto slider = audioRecSlider_.lock()) slider->setProgress(shown / MaxRecordingSeconds);
    updateControlPositions();
    if (elapsed >= MaxRecordingSeconds) stopRecording();
}

void KRSpeakUpViewController::updateControlPositions() {
    auto slider = audioRecSlider_.lock();
    if (!slider) return;
    const ui::Rect bar = slider->frame();
    // The marker centres 5 points left of the bar's filled end. Example: bar x 20, width 200,
    // progress 0.5 gives 20 + 100 − 5 = 115.
    const double x = bar.x() + bar.width() * slider->progress() - 5;
    for (const ui::ViewPtr& v : {ui::ViewPtr(audioRecIndicator_.lock()), ui::ViewPtr(audioRecLabel_.lock())})
        if (v) v->setCenter({x, v->center().y});
}

// The recording is marked finished before the recorder reports back, and sendImage_ false makes it
// the medium. The send button slides left from its stored frame by the shift, and the play icon
// fades in.
void KRSpeakUpViewController::stopRecording() {
    platform::log("Stop recording");
    sendImage_ = false;
    if (audioRecorder_) audioRecorder_->stop();
    timer_.cancel();
    recording_ = false;
    recordingFinished_ = true;
    recordingSent_ = false;
    stopBlinking();
    if (auto button = audioRecButton_.lock()) button->setBackgroundColor(ui::Color::clear());
    ui::Rect frame = sendButtonFrame_;
    frame.origin.x -= sendButtonShift();
    auto send = sendButton_.lock();
    auto play = recPlayCenter_;
    ui::animate(PanelDuration, [send, frame, play] {
        if (send) send->setFrame(frame);
        if (play) play->setAlpha(1);
    });
}

// In every case the session switches from recording to playback. A successful, non-empty file
// keeps the finished state.
void KRSpeakUpViewController::recorderFinished(bool successfully) {
    const std::string path = recordingPath();
    platform::logf("audioRecorderDidFinishRecording:successfully: %d", successfully ? 1 : 0);
    platform::logf("DataSize = %lld", std::max(0LL, fileSize(path)));
    auto& session = media::AudioSession::shared();
    session.setActive(false);
    const bool ok = session.setCategory("Playback") && session.setActive(true);
    platform::logf("Playback session activated with err %s", ok ? "(null)" : "cannot activate");
    if (successfully && fileSize(path) > 0) return;
    // Nothing usable was written: the panel goes back to idle instead of offering an empty file.
    if (!recordingFinished_) return;
    // Resets the panel to idle and prepares a new recorder, so the next tap can record straight
    // away.
    recordingFinished_ = false;
    recPlayCenter_->setAlpha(0);
    recCenter_->setAlpha(RecCenterAlpha);
    if (auto button = audioRecButton_.lock()) button->setBackgroundColor(ui::Color::white(0.23));
    if (auto label = audioRecLabel_.lock()) label->setText("0 s");
    if (auto slider = audioRecSlider_.lock()) slider->setProgress(0);
    updateControlPositions();
    if (auto send = sendButton_.lock())
        ui::animate(PanelDuration, [this, send] { send->setFrame(sendButtonFrame_); });
    recorderFailed("Opptaket kunne ikke lagres.");
    prepareRecording();
}

// A step fades toward 0 when alpha is above 0.5 and toward RecCenterAlpha otherwise. The first
// step runs at once, so the blink does not wait a full interval.
void KRSpeakUpViewController::startBlinking() {
    blinking_ = true;
    auto dot = recCenter_;
    auto weak = weakSelf();
    // Down to 0 and back, each way in BlinkDuration, until stopped.
    auto step = [weak, dot] {
        auto self = weak.lock();
        // Steps already scheduled stop themselves once stopBlinking clears the flag.
        if (!self || !self->blinking_) return;
        const double target = dot->alpha() > 0.5 ? 0.0 : RecCenterAlpha;
        ui::animate(BlinkDuration, [dot, target] { dot->setAlpha(target); });
    };
    step();
    blinkTimer_.cancel();
    blinkTimer_ = platform::RunLoop::main().every(BlinkDuration, step);
}

void KRSpeakUpViewController::stopBlinking() {
    blinking_ = false;
    blinkTimer_.cancel();
    if (recCenter_) recCenter_->setAlpha(0);
}

// This is also the player's finished callback, so playback that reaches its end restores the play
// icon.
void KRSpeakUpViewController::dropPlayer() {
    playing_ = false;
    audioPlayer_.reset();
    if (recPlayCenter_) recPlayCenter_->setImage(ui::Image::named("playBTNspeakup"));
}

// A running player is stopped and dropped. If none can be made, the panel stays as it was and only
// the error is logged.
void KRSpeakUpViewController::playOrStopRecording() {
    if (audioPlayer_) {
        audioPlayer_->stop();
        dropPlayer();
        return;
    }
    auto weak = weakSelf();
    SpeakUpPlayer::Callbacks callbacks;
    callbacks.finished = platform::weakCall(weak, &KRSpeakUpViewController::dropPlayer);
    callbacks.decodeError = [](const std::string& error) {
        platform::logf("Decode Error occurred: %s", error.c_str());
    };
    std::string error;
    const auto& make = SpeakUpAudio::current().makePlayer;
    audioPlayer_ = make ? make(recordingPath(), std::move(callbacks), error) : nullptr;
    platform::logf("Playback recording with err: %s", audioPlayer_ ? "(null)" : error.c_str());
    if (!audioPlayer_) return;
    audioPlayer_->play();
    recPlayCenter_->setImage(ui::Image::named("pauseBTNspeakup"));
    playing_ = true;
}

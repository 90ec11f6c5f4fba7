/*
 * Drives the recorder panel through its takes: None, Recording, then Unsent and Sent once stopped.
 * reset and prepareRecording ready a recorder over a fresh file in the documents folder, and
 * recordButtonPressed starts it, stops it or plays the result depending on take_. While recording,
 * timer_ updates the label, slider and markers each ClockInterval and blinkTimer_ blinks the dot.
 * stopRecording brings the send button in and shows the play mark; recorderFinished switches the
 * audio session to playback and, when no data was written, takes the panel back to idle.
 */
#include "speakup/ui/SpeakUpRecorderPanel.hpp"

#include "media/AudioSession.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/WeakCall.hpp"
#include "speakup/ui/SpeakUpAlert.hpp"
#include "ui/Animation.hpp"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

namespace {

long long fileSize(const std::string& path) {
    struct stat info {};
    // -1 when stat cannot read the file, so a missing file never counts as having data.
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// A mark shown or hidden at once: a fade or blink still on its way would go on drawing it (a set
// outside an animation leaves what is drawn to the animation until it ends).
void setMarkAlpha(const std::shared_ptr<ui::ImageView>& mark, double alpha) {
    if (!mark) return;
    ui::cancelAnimations(mark.get());
    mark->setAlpha(alpha);
}

void setSession(const char* category) {
    auto& session = media::AudioSession::shared();
    const bool ok = session.setCategory(category) && session.setActive(true);
    platform::logf("Audio session err = %s", ok ? "(null)" : "cannot activate");
}

} // namespace

SpeakUpRecorderPanel::SpeakUpRecorderPanel(std::shared_ptr<SpeakUpLayout> views)
    : views_(std::move(views)) {}

SpeakUpRecorderPanel::~SpeakUpRecorderPanel() {
    timer_.cancel();
    blinkTimer_.cancel();
}

std::string SpeakUpRecorderPanel::recordingPath() {
    return platform::joinPath(platform::Folders::documents(), RecordingFileName);
}

void SpeakUpRecorderPanel::reset() {
    // Half the width as corner radius makes a square button round: 80 wide gives a radius of 40.
    if (auto button = views_->audioRecButton.lock()) button->setCornerRadius(button->bounds().width() / 2);
    if (auto label = views_->audioRecLabel.lock()) label->setText("0 s");
    if (auto slider = views_->audioRecSlider.lock()) slider->setProgress(0);
    setMarkAlpha(views_->recPlayCenter, 0);
    setMarkAlpha(views_->recCenter, SpeakUpLayout::RecCenterAlpha);
    views_->centreRecordMarks();
    views_->updateControlPositions();
    prepareRecording();
}

void SpeakUpRecorderPanel::prepareRecording() {
    const std::string path = recordingPath();
    platform::logf("Recording path %s", path.c_str());
    // The old recorder goes before its file is removed, so the new one starts on an empty path.
    recorder_.reset();
    platform::removeFile(path);
    setSession("Record");
    SpeakUpRecorder::Callbacks callbacks;
    callbacks.finished = platform::weakCall(this, &SpeakUpRecorderPanel::recorderFinished);
    callbacks.encodeError = [](const std::string& error) {
        platform::logf("Encode Error occurred: %s", error.c_str());
    };
    std::string error;
    const auto& make = SpeakUpAudio::current().makeRecorder;
    // With no makeRecorder in the current SpeakUpAudio there is no recorder and error stays empty,
    // which the log reports as "no recorder".
    recorder_ = make ? make(path, std::move(callbacks), error) : nullptr;
    if (!recorder_) {
        platform::logf("error: %s", error.empty() ? "no recorder" : error.c_str());
        return;
    }
    const bool ready = recorder_->prepareToRecord(error);
    platform::logf("Audio recording ready: %d", ready ? 1 : 0);
    if (!ready) {
        platform::logf("error: %s", error.c_str());
        // A recorder that failed to prepare is dropped, so startRecording tries preparing once
        // more.
        recorder_.reset();
    }
}

void SpeakUpRecorderPanel::checkMicrophoneAvailable(const std::function<void()>& allowed) {
    // Linux asks no permission for the microphone: the block runs at once.
    allowed();
}

void SpeakUpRecorderPanel::recordButtonPressed() {
    // None asks for the microphone and records, Recording stops, and a finished take, sent or not,
    // plays or stops playback.
    switch (take_) {
    case Take::Unsent:
    case Take::Sent:
        playOrStopRecording();
        return;
    case Take::Recording:
        stopRecording();
        return;
    case Take::None:
        checkMicrophoneAvailable(platform::weakCall(this, &SpeakUpRecorderPanel::startRecording));
        return;
    }
}

void SpeakUpRecorderPanel::startRecording() {
    std::string error;
    if (!recorder_) prepareRecording();
    // A recorder that cannot record leaves the panel idle and says so: a clock running over nothing
    // would end in an offer to send an empty file.
    if (!recorder_ || !recorder_->record(error)) {
        platform::logf("RecordingOK = 0 (%s)", error.empty() ? "no input device" : error.c_str());
        recorder_.reset();
        speakup::showError("Ingen mikrofon kunne åpnes for opptaket.");
        return;
    }
    platform::log("RecordingOK = 1");
    take_ = Take::Recording;
    // recorderFinished leaves the session in Playback; the category is set to Record again each
    // time recording starts.
    setSession("Record");
    // The clock counts from the moment the recorder runs.
    timeOfRecordingStart_ = platform::RunLoop::main().monotonic();
    timer_.cancel();
    timer_ = platform::RunLoop::main().every(ClockInterval,
                                             platform::weakCall(this, &SpeakUpRecorderPanel::timerTick));
    startBlinking();
}

void SpeakUpRecorderPanel::timerTick() {
    const double elapsed = platform::RunLoop::main().monotonic() - timeOfRecordingStart_;
    // With elapsed 12.4 s the label reads "12 s" and the slider stands at 12.4 /
    // MaxRecordingSeconds; the clamp keeps a late tick from showing more than the limit.
    const double shown = std::min(elapsed, MaxRecordingSeconds);
    if (auto label = views_->audioRecLabel.lock()) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f s", shown);
        label->setText(text);
    }
    if (auto slider = views_->audioRecSlider.lock()) slider->setProgress(shown / MaxRecordingSeconds);
    views_->updateControlPositions();
    // At the limit the take stops by itself, as if the button were pressed.
    if (elapsed >= MaxRecordingSeconds) stopRecording();
}

void SpeakUpRecorderPanel::stopRecording() {
    platform::log("Stop recording");
    // onRecorded_ runs before the recorder stops and before take_ changes.
    if (onRecorded_) onRecorded_();
    if (recorder_) recorder_->stop();
    timer_.cancel();
    take_ = Take::Unsent;
    stopBlinking();
    if (auto button = views_->audioRecButton.lock()) button->setBackgroundColor(ui::Color::clear());
    ui::Rect frame = views_->sendButtonFrame();
    // The send button comes in from its rest by sendButtonShift: on a phone (shift 100) a rest at
    // x = 330 becomes 230.
    frame.origin.x -= SpeakUpLayout::sendButtonShift();
    auto send = views_->sendButton.lock();
    auto play = views_->recPlayCenter;
    ui::animate(SpeakUpLayout::PanelDuration, [send, frame, play] {
        if (send) send->setFrame(frame);
        if (play) play->setAlpha(1);
    });
}

void SpeakUpRecorderPanel::recorderFinished(bool successfully) {
    const std::string path = recordingPath();
    platform::logf("audioRecorderDidFinishRecording:successfully: %d", successfully ? 1 : 0);
    platform::logf("DataSize = %lld", std::max(0LL, fileSize(path)));
    auto& session = media::AudioSession::shared();
    // The session goes inactive before the Playback category is set, then active again, so the
    // take can be played back.
    session.setActive(false);
    const bool ok = session.setCategory("Playback") && session.setActive(true);
    platform::logf("Playback session activated with err %s", ok ? "(null)" : "cannot activate");
    // A successful take with at least one byte stays as it is, keeping the Unsent state that
    // stopRecording set.
    if (successfully && fileSize(path) > 0) return;
    // Nothing usable was written: the panel goes back to idle instead of offering an empty file.
    if (take_ != Take::Unsent && take_ != Take::Sent) return;
    take_ = Take::None;
    setMarkAlpha(views_->recPlayCenter, 0);
    setMarkAlpha(views_->recCenter, SpeakUpLayout::RecCenterAlpha);
    if (auto button = views_->audioRecButton.lock()) button->setBackgroundColor(ui::Color::white(0.23));
    if (auto label = views_->audioRecLabel.lock()) label->setText("0 s");
    if (auto slider = views_->audioRecSlider.lock()) slider->setProgress(0);
    views_->updateControlPositions();
    if (auto send = views_->sendButton.lock())
        ui::animate(SpeakUpLayout::PanelDuration,
                    [views = views_, send] { send->setFrame(views->sendButtonFrame()); });
    speakup::showError("Opptaket kunne ikke lagres.");
    prepareRecording();
}

void SpeakUpRecorderPanel::abandon() {
    // Only a running take needs its recorder, clock and blink stopped; unlike stopRecording,
    // onRecorded_ is not run and the send button stays.
    if (take_ == Take::Recording) {
        if (recorder_) recorder_->stop();
        timer_.cancel();
        stopBlinking();
    }
    take_ = Take::None;
}

void SpeakUpRecorderPanel::markSent() {
    if (take_ == Take::Unsent) take_ = Take::Sent;
}

void SpeakUpRecorderPanel::startBlinking() {
    auto dot = views_->recCenter;
    auto weak = weak_from_this();
    // Down to 0 and back, each way in BlinkDuration, until stopped.
    auto step = [weak, dot] {
        auto self = weak.lock();
        if (!self || self->take_ != Take::Recording) return;
        // The target flips on each step: from 0.83 down to 0, and from 0 back to 0.83, each over
        // BlinkDuration.
        const double target = dot->alpha() > 0.5 ? 0.0 : SpeakUpLayout::RecCenterAlpha;
        ui::animate(BlinkDuration, [dot, target] { dot->setAlpha(target); });
    };
    // The first fade starts now rather than one BlinkDuration later.
    step();
    blinkTimer_.cancel();
    blinkTimer_ = platform::RunLoop::main().every(BlinkDuration, step);
}

void SpeakUpRecorderPanel::stopBlinking() {
    blinkTimer_.cancel();
    setMarkAlpha(views_->recCenter, 0);
}

void SpeakUpRecorderPanel::dropPlayer() {
    player_.reset();
    // The mark goes back to the play image both when playback is stopped and when it ends by
    // itself.
    if (views_->recPlayCenter) views_->recPlayCenter->setImage(ui::Image::named("playBTNspeakup"));
}

void SpeakUpRecorderPanel::playOrStopRecording() {
    if (player_) {
        player_->stop();
        dropPlayer();
        return;
    }
    SpeakUpPlayer::Callbacks callbacks;
    callbacks.finished = platform::weakCall(this, &SpeakUpRecorderPanel::dropPlayer);
    callbacks.decodeError = [](const std::string& error) {
        platform::logf("Decode Error occurred: %s", error.c_str());
    };
    std::string error;
    const auto& make = SpeakUpAudio::current().makePlayer;
    // Each play makes a new player over the recording file; with no makePlayer none is made and
    // nothing plays.
    player_ = make ? make(recordingPath(), std::move(callbacks), error) : nullptr;
    platform::logf("Playback recording with err: %s", player_ ? "(null)" : error.c_str());
    if (!player_) return;
    player_->play();
    views_->recPlayCenter->setImage(ui::Image::named("pauseBTNspeakup"));
}

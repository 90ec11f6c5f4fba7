#pragma once
// The Speak Up screen's recorder panel: records the listener's message of up to MaxRecordingSeconds
// into the recording file, runs its clock and slider, blinks the recording dot meanwhile, and plays
// the message back. The recorder and player come from SpeakUpAudio's factories. Main thread only.

#include "platform/RunLoop.hpp"
#include "speakup/ui/SpeakUpAudio.hpp"
#include "speakup/ui/SpeakUpLayout.hpp"

#include <functional>
#include <memory>
#include <string>

class SpeakUpRecorderPanel : public std::enable_shared_from_this<SpeakUpRecorderPanel> {
public:
    // The longest recording, and how often its clock ticks.
    static constexpr double MaxRecordingSeconds = 30;
    static constexpr double ClockInterval = 0.05;
    // The recording dot blinks with this half period.
    static constexpr double BlinkDuration = 1.0;
    static constexpr const char* RecordingFileName = "sound0.m4a";

    // The listener's message: none yet, being recorded, recorded and not sent yet, or sent.
    enum class Take { None, Recording, Unsent, Sent };

    explicit SpeakUpRecorderPanel(std::shared_ptr<SpeakUpLayout> views);
    ~SpeakUpRecorderPanel();

    // The recording file: "sound0.m4a" in the documents folder.
    static std::string recordingPath();

    // Runs when a recording has ended and can be sent.
    void setOnRecorded(std::function<void()> block) { onRecorded_ = std::move(block); }

    // The panel opens: its clock at zero, and a recorder ready for the file.
    void reset();
    // The record button: records, stops the recording, or plays it back and stops that.
    void recordButtonPressed();
    // The listener leaves the panel: nothing of a recording goes on, and none is kept to send.
    void abandon();
    void markSent();

    Take take() const { return take_; }
    bool playing() const { return player_ != nullptr; }

private:
    void prepareRecording();
    void checkMicrophoneAvailable(const std::function<void()>& allowed);
    void startRecording();
    void timerTick();
    void stopRecording();
    void recorderFinished(bool successfully);
    void startBlinking();
    void stopBlinking();
    void playOrStopRecording();
    void dropPlayer();

    std::shared_ptr<SpeakUpLayout> views_;
    Take take_ = Take::None;
    double timeOfRecordingStart_ = 0;
    platform::TimerHandle timer_;
    platform::TimerHandle blinkTimer_;
    std::unique_ptr<SpeakUpRecorder> recorder_;
    std::unique_ptr<SpeakUpPlayer> player_;
    std::function<void()> onRecorded_;
};

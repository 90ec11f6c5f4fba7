#pragma once
// What the Speak Up screen asks of the sound devices: a recorder that writes the recording file and
// a player for it, and quiet from the app's own players while the listener records or picks. The
// screen makes the recorder and the player through a factory, so that its panels and its clock run on
// the virtual clock in tests without a sound server; the default factory makes the real ones.
// Reports reach the callbacks on the main loop, never inline and never after the object has gone.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

class SpeakUpRecorder {
public:
    struct Callbacks {
        std::function<void(bool successfully)> finished; // the file is complete (or not)
        std::function<void(const std::string&)> encodeError;
    };
    virtual ~SpeakUpRecorder() = default;
    // Opens the input; false (and error) when there is none.
    virtual bool prepareToRecord(std::string& error) = 0;
    virtual bool record(std::string& error) = 0;
    // Ends the recording; finished follows once the file is written.
    virtual void stop() = 0;
    virtual bool isRecording() const = 0;
};

class SpeakUpPlayer {
public:
    struct Callbacks {
        std::function<void()> finished; // played to its end
        std::function<void(const std::string&)> decodeError;
    };
    virtual ~SpeakUpPlayer() = default;
    virtual void play() = 0;
    virtual void stop() = 0;
};

struct SpeakUpAudio {
    using RecorderFactory = std::function<std::unique_ptr<SpeakUpRecorder>(
        const std::string& path, SpeakUpRecorder::Callbacks callbacks, std::string& error)>;
    using PlayerFactory = std::function<std::unique_ptr<SpeakUpPlayer>(
        const std::string& path, SpeakUpPlayer::Callbacks callbacks, std::string& error)>;

    RecorderFactory makeRecorder;
    PlayerFactory makePlayer;

    // The factories in force (the real devices unless a test installed others).
    static const SpeakUpAudio& current();
    // Tests: replaces the factories; an empty one restores the real one.
    static void install(SpeakUpAudio audio);
};

namespace speakup {

// Pauses the live radio and the on-demand player. What this pauses stays paused when the listener
// leaves Speak Up: the listener starts it again.
void pausePlayback();

} // namespace speakup

#pragma once
// Records the default audio input (PulseAudio) into an MPEG-4 file of AAC audio, for a listener's
// spoken contribution. The audio is captured and encoded on the recorder's own thread and written to
// a hidden temporary file beside the target ("." + name + ".part"); only a finished recording is
// renamed to the target path, so a crash or a kill mid-recording leaves no half file where a reader
// (the upload) looks, and an older file at the target stays until the new one replaces it.
//
// Thread rules: make, call and destroy on the main thread. The capture thread never calls back
// directly: the finish and error reports are posted to the main loop and never run after the
// recorder has been destroyed. stop() wakes the capture thread and waits for it (the piece under way,
// at most kPieceSeconds even when the input delivers nothing, plus the encoder's tail), so the file
// is in place, with what was captured, when it returns.

#include <functional>
#include <memory>
#include <string>

namespace media {

class AudioRecorder {
public:
    // The one format the recorder writes: AAC in MPEG-4.
    struct Format {
        int sampleRate = 48000;
        int channels = 1;
        int bitRate = 64000;
    };

    struct Options {
        // PulseAudio server ("unix:/path/native"); empty: the user's default server.
        std::string server{};
        // The source to record from; empty: the server's default input.
        std::string source{};
    };

    struct Observer {
        // The recording has ended (stop() or a failure) and the file is in place when successfully.
        std::function<void(bool successfully)> finished{};
        // Capture or encoding failed mid-way; finished(false) follows.
        std::function<void(const std::string& error)> encodeError{};
    };

    // Capture pieces: a stop takes effect within one piece, and each piece costs the capture thread
    // a wake-up (at 20 ms a recording costs a quarter more processor time than at 50 ms).
    static constexpr double kPieceSeconds = 0.05;

    // Nullptr, with error set and a log line, when no input device can be opened (no server, no
    // source) or the format cannot be encoded. The target's folder must exist.
    static std::unique_ptr<AudioRecorder> make(const std::string& path, const Format& format,
                                               Observer observer, std::string& error, const Options& options);
    static std::unique_ptr<AudioRecorder> make(const std::string& path, const Format& format,
                                               Observer observer, std::string& error);
    virtual ~AudioRecorder() = default;

    // Opens the input and the temporary file, so that record() starts at once. False (logged) when
    // either fails.
    virtual bool prepareToRecord() = 0;
    // Starts capturing (prepares first when needed). False (logged) when it cannot start.
    virtual bool record() = 0;
    // Ends the recording: finishes the file, renames it into place and posts finished().
    // Nothing when not recording.
    virtual void stop() = 0;
    // Removes the file at the target path (not while recording). True when one was removed.
    virtual bool deleteRecording() = 0;

    virtual bool isRecording() const = 0;
    // Seconds of audio captured so far in this recording (any thread).
    virtual double currentTime() const = 0;
    virtual const std::string& path() const = 0;
};

} // namespace media

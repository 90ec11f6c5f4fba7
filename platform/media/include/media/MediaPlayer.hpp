#pragma once
// Plays one on-demand item (an episode file on a web server or on disk) through an audio sink:
// open, play, pause, seek, current time and duration, progress reports, the end of the item and
// failures. Web files are read with range requests, so a seek fetches only from the new position.
//
// Accepted addresses: http and https (TLS verified against the system's certificates, or
// Options::caFile). Any other scheme, file: and bare paths included, fails at once, so that an
// address from a document cannot open local files, other protocols or devices; redirects and the
// container's own references are held to the same list. A local file is played only when the caller
// names it as one (File), having checked where it comes from.
//
// Thread rules: construct, call and destroy on the main thread. Reading, decoding and output run on
// the player's own thread; status, progress and end are posted to the main loop and never run
// after the player has been destroyed. Destroying waits for the thread, which network reads let go
// of at once (they are interrupted).

#include "media/AudioSink.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace media {

class MediaPlayer {
public:
    enum class Status { Loading, ReadyToPlay, Failed };

    struct Options {
        // Where the audio goes; makeAudioSink() when empty.
        std::function<std::unique_ptr<AudioSink>()> sinkFactory{};
        // Certificates to trust in place of the system's (a private server, tests). Verification stays on.
        std::string caFile{};
        // A connect or read that waits longer than this fails the item (seconds).
        double ioTimeout = 15;
        // How often progress is reported while playing (seconds, main-loop timer); 0: never.
        double progressInterval = 0.5;
        std::string userAgent = "Skora/0.1";
    };

    struct Observer {
        // Loading -> ReadyToPlay (duration known) or Failed (error says what failed).
        std::function<void(Status status, const std::string& error)> statusChanged{};
        std::function<void(double seconds)> progress{};
        // The item played to its end; the player is paused at the end.
        std::function<void()> ended{};
        // A seek has reached its position (playback goes on from there).
        std::function<void(double seconds)> seeked{};
    };

    // True for the addresses the player accepts (see above).
    static bool isAcceptedAddress(std::string_view address);

    // A regular file at an absolute path that the caller vouches for (a finished download).
    struct File {
        std::string path;
    };

    // Starts loading at once; nothing plays until play().
    MediaPlayer(std::string address, Observer observer, Options options);
    MediaPlayer(std::string address, Observer observer);
    MediaPlayer(File file, Observer observer, Options options);
    ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    // Before the item is ready these take effect once it is.
    void play();
    void pause();
    // Seconds from the start; clamped to the item. Keeps playing or paused as it was.
    void seek(double seconds);

    // 1 while playing, 0 while paused, ended or failed.
    double rate() const;
    double currentTime() const;
    // Known once ready; nothing for a stream without a length.
    std::optional<double> duration() const;
    Status status() const;
    std::string error() const;
    const std::string& address() const; // the path of a File

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    std::string address_;
    void start(bool localFile, Observer observer, Options options);
};

} // namespace media

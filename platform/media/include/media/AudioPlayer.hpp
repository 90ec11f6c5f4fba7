#pragma once
// Plays one local audio file from start to end (a listener's own recording), on the on-demand
// MediaPlayer. Making one checks that the file opens and holds audio, so a player that exists can
// play.
//
// Thread rules: main thread only. Reports come on the main loop and never after destruction.

#include "media/MediaPlayer.hpp"

#include <functional>
#include <memory>
#include <string>

namespace media {

class AudioPlayer {
public:
    struct Observer {
        // Playback reached the end (successfully) or stopped on a failure (false).
        std::function<void(bool successfully)> finished{};
        // The file failed to decode after it opened.
        std::function<void(const std::string& error)> decodeError{};
    };

    // Nullptr, with error set, when the file is missing, empty or holds no audio.
    static std::unique_ptr<AudioPlayer> make(const std::string& path, Observer observer, std::string& error,
                                             MediaPlayer::Options options = {});
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    bool play();
    void pause();
    // Stops and goes back to the start; no finished() follows.
    void stop();
    bool isPlaying() const;
    double currentTime() const;
    // Seconds, known once the file has been read.
    double duration() const;

private:
    AudioPlayer(const std::string& path, Observer observer, MediaPlayer::Options options, double duration);
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace media

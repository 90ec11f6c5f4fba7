#pragma once
// What a MediaPlayer shares with its thread and with the tasks it posts to the main loop.

#include "media/MediaPlayer.hpp"
#include "platform/RunLoop.hpp"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace media {

struct MediaPlayer::Shared : std::enable_shared_from_this<MediaPlayer::Shared> {
    std::string address; // the path of a local file
    bool localFile = false;
    Options options;
    Observer observer;

    // Guarded by mutex: the requests the thread acts on.
    std::mutex mutex;
    std::condition_variable wake;
    bool quit = false;
    bool playing = false;
    std::optional<double> seekTo;
    AudioSink* sink = nullptr; // the thread's sink, for interrupt()

    // Written by the thread, read anywhere.
    std::atomic<bool> abortIo{false};
    std::atomic<double> position{0};

    // Main thread only: what the observer has been told.
    bool closed = false;
    Status status = Status::Loading;
    std::string error;
    std::optional<double> duration;
    bool rate = false;
    platform::TimerHandle progressTimer;

    std::thread thread;

    void run();
    // Thread: hands a result to the main loop, where it reaches the observer unless the player is gone.
    void postStatus(Status newStatus, std::string text, std::optional<double> length);
    void postEnded();
    void postSeeked(double seconds);

    // Main thread.
    void setRate(bool playingNow);
};

} // namespace media

#pragma once
// One channel's live stream in one format. A producer thread synthesises the channel's music at the
// wall clock's position, encodes it and keeps the last seconds of frames in a ring; every listener
// reads the ring from its own cursor. The producer runs only while someone listens (and a little
// longer), and starts with a burst of recent audio so that players can fill their buffers at once.

#include "demo/AudioEncoder.hpp"
#include "demo/MusicSynth.hpp"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace demo {

class LiveStream {
public:
    using FramePtr = std::shared_ptr<const AudioEncoder::Frame>;

    LiveStream(MusicStyle style, AudioFormat format);
    ~LiveStream();
    LiveStream(const LiveStream&) = delete;
    LiveStream& operator=(const LiveStream&) = delete;

    AudioFormat format() const { return format_; }
    const char* contentType() const;

    // A listener's place in the ring; made by attach(), given back with detach().
    struct Cursor {
        std::uint64_t next = 0;
        bool fresh = true;
    };
    void attach(Cursor& cursor);
    void detach();
    // Appends the frames after the cursor (at most about `maxBytes`), waiting up to `wait` for new
    // ones. A listener that fell out of the ring starts again at the burst point.
    void read(Cursor& cursor, std::vector<FramePtr>& out, size_t maxBytes, std::chrono::milliseconds wait);
    // Wakes every reader and ends the producer; reads return at once afterwards.
    void stop();
    size_t listeners() const;

private:
    void ensureProducer(std::unique_lock<std::mutex>& lock);
    void produce();
    void push(std::vector<AudioEncoder::Frame>& frames);
    std::uint64_t burstStart() const;

    // What a new listener gets at once: enough for a player's start-up buffer, not so much that a
    // live stream lags far behind the clock.
    static constexpr double kBurstSeconds = 4.0;
    static constexpr double kRingSeconds = 12.0;
    // Encoded audio runs this far ahead of the wall clock, so readers never starve between ticks.
    static constexpr double kLeadSeconds = 0.3;
    static constexpr double kIdleSeconds = 10.0;

    MusicStyle style_;
    AudioFormat format_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<FramePtr> ring_;
    std::uint64_t firstSequence_ = 0; // sequence number of ring_.front()
    double frameSeconds_ = 0;
    size_t listeners_ = 0;
    bool producing_ = false;
    bool stopping_ = false;
    std::thread producer_;
};

} // namespace demo

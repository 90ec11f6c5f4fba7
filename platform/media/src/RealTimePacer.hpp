#pragma once
// Holds a writer to the rate a sound card would take its frames, letting it run ahead of the clock by
// a device buffer's worth. Sinks without a device of their own (null, WAV file) use it so that a live
// stream drains as it would on a real device. Like a device, it takes audio a period at a time: a
// writer that filled the buffer sleeps until a period of it has played, so that it wakes a few
// times a second rather than once for each decoded frame.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace media {

class RealTimePacer {
public:
    void reset(int sampleRate);
    // Blocks until frames more may be taken; an interrupt() ends the wait early and restarts the clock.
    void take(std::size_t frames);
    // Blocks until everything taken has been played out.
    void drain();
    // Forgets what was taken (a gap such as a pause or a stop follows).
    void restart();
    // From any thread.
    void interrupt();

private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kLead = std::chrono::milliseconds(200);
    static constexpr auto kPeriod = std::chrono::milliseconds(100);

    Clock::time_point dueAfter(std::uint64_t frames) const;
    void waitUntil(Clock::time_point due);

    int sampleRate_ = 44100;
    Clock::time_point start_;
    std::uint64_t framesTaken_ = 0;
    bool started_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool interrupted_ = false;
};

} // namespace media

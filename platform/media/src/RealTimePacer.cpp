/*
 * Counts the frames taken since a start time and makes take sleep so the writer stays at most
 * kLead ahead of the clock. Once it is that far ahead, it sleeps until a further period has
 * played. interrupt sets a flag under the mutex that ends the current wait early, and the count
 * then restarts. The next take starts a new clock from that moment.
 */
#include "RealTimePacer.hpp"

namespace media {

void RealTimePacer::reset(int sampleRate) {
    // A non-positive rate falls back to 44100, so dueAfter never divides by zero.
    sampleRate_ = sampleRate > 0 ? sampleRate : 44100;
    restart();
}

RealTimePacer::Clock::time_point RealTimePacer::dueAfter(std::uint64_t frames) const {
    return start_ + std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double>(double(frames) / sampleRate_));
}

void RealTimePacer::waitUntil(Clock::time_point due) {
    std::unique_lock lock(mutex_);
    if (due > Clock::now()) wake_.wait_until(lock, due, [this] { return interrupted_; });
    bool interrupted = interrupted_;
    interrupted_ = false;
    lock.unlock();
    if (interrupted) restart();
}

void RealTimePacer::take(std::size_t frames) {
    if (!started_) {
        start_ = Clock::now();
        started_ = true;
    }
    framesTaken_ += frames;
    const Clock::time_point due = dueAfter(framesTaken_);
    // Until the buffer is full no wait; then until a period has played.
    waitUntil(due - Clock::now() > kLead ? due - kLead + kPeriod : Clock::time_point{});
}

void RealTimePacer::drain() {
    if (!started_) return;
    waitUntil(dueAfter(framesTaken_));
    restart();
}

void RealTimePacer::restart() {
    started_ = false;
    framesTaken_ = 0;
}

void RealTimePacer::interrupt() {
    {
        std::lock_guard lock(mutex_);
        interrupted_ = true;
    }
    wake_.notify_all();
}

} // namespace media

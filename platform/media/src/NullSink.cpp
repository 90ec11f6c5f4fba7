#include "media/AudioSink.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace media {
namespace {

// Takes audio at the rate a sound card would (paced) or at once (for benchmarks). The paced sink
// lets writes run ahead of the clock by kLead, as a device's buffer does.
class NullSink final : public AudioSink {
public:
    explicit NullSink(bool paced)
        : paced_(paced) {}

    bool open(const SinkFormat& format) override {
        format_ = format;
        framesWritten_ = 0;
        started_ = false;
        return format.sampleRate > 0 && format.channels > 0;
    }

    bool write(const std::int16_t*, std::size_t frames) override {
        if (!paced_) return true;
        auto now = Clock::now();
        if (!started_) {
            start_ = now;
            started_ = true;
        }
        framesWritten_ += frames;
        auto due = start_ +
                   std::chrono::duration_cast<Clock::duration>(
                       std::chrono::duration<double>(double(framesWritten_) / format_.sampleRate)) -
                   kLead;
        std::unique_lock lock(mutex_);
        wake_.wait_until(lock, due, [this] { return interrupted_; });
        bool interrupted = interrupted_;
        interrupted_ = false;
        if (interrupted) restart();
        return true;
    }

    void drain() override {
        if (!paced_ || !started_) return;
        auto due = start_ + std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double>(double(framesWritten_) / format_.sampleRate));
        std::unique_lock lock(mutex_);
        wake_.wait_until(lock, due, [this] { return interrupted_; });
        interrupted_ = false;
        restart();
    }

    void discard() override { restart(); }

    void interrupt() override {
        {
            std::lock_guard lock(mutex_);
            interrupted_ = true;
        }
        wake_.notify_all();
    }

    std::string name() const override { return paced_ ? "null" : "null (unpaced)"; }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kLead = std::chrono::milliseconds(100);

    // After a gap (pause, stop) the clock starts again from the next write.
    void restart() {
        started_ = false;
        framesWritten_ = 0;
    }

    bool paced_;
    SinkFormat format_;
    Clock::time_point start_;
    std::uint64_t framesWritten_ = 0;
    bool started_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool interrupted_ = false;
};

} // namespace

std::unique_ptr<AudioSink> makeNullSink(bool paced) {
    return std::make_unique<NullSink>(paced);
}

} // namespace media

/*
 * Provides a sink that discards audio, either holding its writer to real time through
 * RealTimePacer or returning at once. open restarts the pacer for the new rate and accepts any
 * positive rate and channel count. drain, discard and interrupt pass straight to the pacer. The
 * samples themselves are never read.
 */
#include "RealTimePacer.hpp"
#include "media/AudioSink.hpp"

namespace media {
namespace {

// Takes audio at the rate a sound card would (paced) or at once (for benchmarks).
class NullSink final : public AudioSink {
public:
    explicit NullSink(bool paced)
        : paced_(paced) {}

    bool open(const SinkFormat& format) override {
        pacer_.reset(format.sampleRate);
        return format.sampleRate > 0 && format.channels > 0;
    }

    bool write(const std::int16_t*, std::size_t frames) override {
        if (paced_) pacer_.take(frames);
        return true;
    }

    void drain() override {
        if (paced_) pacer_.drain();
    }

    void discard() override { pacer_.restart(); }
    void interrupt() override { pacer_.interrupt(); }

    std::string name() const override { return paced_ ? "null" : "null (unpaced)"; }

private:
    bool paced_;
    RealTimePacer pacer_;
};

} // namespace

std::unique_ptr<AudioSink> makeNullSink(bool paced) {
    return std::make_unique<NullSink>(paced);
}

} // namespace media

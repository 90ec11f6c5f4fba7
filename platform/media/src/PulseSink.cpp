/*
 * Plays interleaved 16-bit little-endian PCM through PulseAudio's blocking simple API. open closes
 * any earlier stream and creates a new one with a short target buffer. write feeds samples in 20
 * ms pieces, so an interrupt() from another thread is noticed between pieces. drain, discard and
 * close map to pa_simple_drain, pa_simple_flush and pa_simple_free.
 */
#include "media/AudioSink.hpp"
#include "platform/Log.hpp"

#include <algorithm>
#include <atomic>
#include <pulse/error.h>
#include <pulse/simple.h>

namespace media {
namespace {

// The PulseAudio server's buffer is kept short, so that a pause or a stop is heard at once and a
// played buffer is handed back close to when it is heard.
constexpr pa_usec_t kTargetLatency = 200'000;
// Writes go in pieces of this many milliseconds so that interrupt() takes effect soon.
constexpr int kPieceMs = 20;

class PulseSink final : public AudioSink {
public:
    explicit PulseSink(std::string appName)
        : appName_(std::move(appName)) {}
    ~PulseSink() override { close(); }

    bool open(const SinkFormat& format) override {
        close();
        format_ = format;
        pa_sample_spec spec{};
        spec.format = PA_SAMPLE_S16LE;
        spec.rate = std::uint32_t(format.sampleRate);
        spec.channels = std::uint8_t(format.channels);
        pa_buffer_attr attr{};
        attr.maxlength = std::uint32_t(-1);
        // Only tlength is set; -1 leaves each other field to the server's default. At 44100 Hz
        // stereo, 200 ms is 35280 bytes.
        attr.tlength = std::uint32_t(pa_usec_to_bytes(kTargetLatency, &spec));
        attr.prebuf = std::uint32_t(-1);
        attr.minreq = std::uint32_t(-1);
        attr.fragsize = std::uint32_t(-1);
        int error = 0;
        pa_ = pa_simple_new(nullptr, appName_.c_str(), PA_STREAM_PLAYBACK, nullptr, "radio", &spec, nullptr,
                            &attr, &error);
        if (!pa_) {
            lastError_ = pa_strerror(error);
            // lastError_ is only set here; a failed write is logged instead.
            return false;
        }
        return true;
    }

    bool write(const std::int16_t* samples, std::size_t frames) override {
        if (!pa_) return false;
        // At 44100 Hz a piece is 44100 × 20 / 1000 = 882 frames.
        std::size_t piece = std::size_t(format_.sampleRate * kPieceMs / 1000);
        while (frames > 0) {
            // exchange clears the flag, so one interrupt drops the rest of only the current write.
            // The dropped frames are still reported as written.
            if (interrupted_.exchange(false)) return true;
            std::size_t n = std::min(frames, piece);
            int error = 0;
            // The size is in bytes: frames × channels × 2 bytes per sample.
            if (pa_simple_write(pa_, samples, n * std::size_t(format_.channels) * 2, &error) < 0) {
                platform::log(std::string("PulseAudio sink: ") + pa_strerror(error));
                return false;
            }
            samples += n * std::size_t(format_.channels);
            frames -= n;
        }
        return true;
    }

    void drain() override {
        int error = 0;
        if (pa_) pa_simple_drain(pa_, &error);
    }
    void discard() override {
        int error = 0;
        if (pa_) pa_simple_flush(pa_, &error);
    }
    void interrupt() override { interrupted_ = true; }
    void close() override {
        if (pa_) pa_simple_free(pa_);
        pa_ = nullptr;
    }
    std::string name() const override { return "pulse"; }
    const std::string& lastError() const { return lastError_; }

private:
    std::string appName_;
    SinkFormat format_;
    pa_simple* pa_ = nullptr;
    std::atomic<bool> interrupted_{false};
    std::string lastError_;
};

} // namespace

std::unique_ptr<AudioSink> makePulseSink(std::string appName) {
    return std::make_unique<PulseSink>(std::move(appName));
}

} // namespace media

#pragma once
// A sink for tests: keeps every sample, and can hold writes until the test opens its gate.

#include "media/AudioSink.hpp"

#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

struct Capture {
    std::mutex mutex;
    std::condition_variable changed;
    media::SinkFormat format;
    std::vector<media::SinkFormat> opens; // every format the sink was opened with, in order
    std::vector<std::int16_t> samples;
    int writes = 0;
    bool gated = false; // writes wait while the gate is closed...
    int passWrites = 0; // ...except for this many first ones
    bool interrupted = false;

    // The counters are written on the audio thread: read them through these.
    int writeCount() {
        std::lock_guard lock(mutex);
        return writes;
    }
    std::size_t frames() {
        std::lock_guard lock(mutex);
        return format.channels ? samples.size() / std::size_t(format.channels) : 0;
    }
    double rms() {
        std::lock_guard lock(mutex);
        double sum = 0;
        for (auto s : samples)
            sum += double(s) * s;
        return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
    }
    void openGate() {
        std::lock_guard lock(mutex);
        gated = false;
        changed.notify_all();
    }
    bool waitForWrites(int count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return writes >= count; });
    }
};

class CaptureSink final : public media::AudioSink {
public:
    explicit CaptureSink(std::shared_ptr<Capture> capture)
        : capture_(std::move(capture)) {}
    bool open(const media::SinkFormat& format) override {
        std::lock_guard lock(capture_->mutex);
        capture_->format = format;
        capture_->opens.push_back(format);
        capture_->changed.notify_all();
        return true;
    }
    bool write(const std::int16_t* samples, std::size_t frames) override {
        std::unique_lock lock(capture_->mutex);
        capture_->samples.insert(capture_->samples.end(), samples,
                                 samples + frames * std::size_t(capture_->format.channels));
        ++capture_->writes;
        capture_->changed.notify_all();
        capture_->changed.wait(lock, [&] {
            return !capture_->gated || capture_->interrupted || capture_->writes <= capture_->passWrites;
        });
        capture_->interrupted = false;
        return true;
    }
    void interrupt() override {
        std::lock_guard lock(capture_->mutex);
        capture_->interrupted = true;
        capture_->changed.notify_all();
    }
    std::string name() const override { return "capture"; }

private:
    std::shared_ptr<Capture> capture_;
};

/*
 * Chooses the sink that plays audio out. An installed factory wins; otherwise the AudioOut setting
 * picks the null sink, a WAV file, or a DeviceSink. A DeviceSink tries the sound device on every
 * open() and falls back to the paced null sink when it cannot open. The installed factory sits
 * behind its own mutex, so it can be set and read from different threads.
 */
#include "media/AudioSink.hpp"
#include "platform/Log.hpp"
#include "platform/Settings.hpp"

#include <atomic>
#include <mutex>

namespace media {
namespace {

std::mutex factoryMutex;
std::function<std::unique_ptr<AudioSink>()> installedFactory;
// Process-wide, so the fallback message is logged once no matter how many DeviceSinks fail to open
// a device.
std::atomic<bool> fallbackLogged{false};

// False when the text is shorter than the suffix; an empty suffix matches any text.
bool endsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The sound device when one opens, else the paced null sink (CI machines have no sound card).
class DeviceSink final : public AudioSink {
public:
    bool open(const SinkFormat& format) override {
        // The previous sink is closed before a new one is made, so a reopen never holds the device
        // twice.
        if (active_) active_->close();
        std::unique_ptr<AudioSink> sink = makePulseSink();
        bool opened = sink->open(format);
        if (!opened) {
            if (!fallbackLogged.exchange(true))
                platform::log("audio out: no sound device could be opened, playing to the null sink");
            sink = makeNullSink(true);
            opened = sink->open(format);
        }
        // Only the swap is locked: interrupt() takes the same lock, so it never reaches a sink
        // that is being replaced.
        std::lock_guard lock(mutex_);
        active_ = std::move(sink);
        // The null sink is kept even when it also failed to open; false here means neither sink
        // opened.
        return opened;
    }
    bool write(const std::int16_t* samples, std::size_t frames) override {
        return active_ && active_->write(samples, frames);
    }
    void drain() override {
        if (active_) active_->drain();
    }
    void discard() override {
        if (active_) active_->discard();
    }
    void interrupt() override {
        std::lock_guard lock(mutex_);
        if (active_) active_->interrupt();
    }
    void close() override {
        if (active_) active_->close();
    }
    std::string name() const override { return active_ ? active_->name() : "device"; }

private:
    std::mutex mutex_; // interrupt() comes from other threads while open() may swap the sink
    std::unique_ptr<AudioSink> active_;
};

} // namespace

std::unique_ptr<AudioSink> makeAudioSink() {
    {
        std::lock_guard lock(factoryMutex);
        // The factory runs with factoryMutex held, so it must not call setAudioSinkFactory().
        if (installedFactory) return installedFactory();
    }
    std::string out = platform::Settings::shared().get(platform::setting::AudioOut);
    // "null" picks the null sink and a value ending in ".wav" is used as the file path. Empty or
    // "device" picks the sound device, and any other value is logged and also falls back to the
    // device.
    if (out == "null") return makeNullSink(true);
    if (endsWith(out, ".wav")) return makeWavSink(out, true);
    if (!out.empty() && out != "device")
        platform::log("audio out: unknown value \"" + out + "\", using the sound device");
    return std::make_unique<DeviceSink>();
}

void setAudioSinkFactory(std::function<std::unique_ptr<AudioSink>()> factory) {
    std::lock_guard lock(factoryMutex);
    // Installing an empty function removes the factory, and makeAudioSink() goes back to the
    // setting.
    installedFactory = std::move(factory);
}

} // namespace media

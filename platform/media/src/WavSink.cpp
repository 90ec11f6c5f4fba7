#include "RealTimePacer.hpp"
#include "media/AudioSink.hpp"
#include "platform/Log.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace media {
namespace {

void putLE(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = std::uint8_t(value >> (8 * i));
}

// Writes 16-bit PCM to a WAV file, as fast as it comes or (paced) at the rate a sound card would
// take it, so that a live stream recorded in place of the device drains as it would on the device.
// The sizes in the header are brought up to date at every drain and at close, so the file is
// readable once playback has ended.
class WavSink final : public AudioSink {
public:
    WavSink(std::string path, bool paced)
        : path_(std::move(path))
        , paced_(paced) {}
    ~WavSink() override { close(); }

    bool open(const SinkFormat& format) override {
        close();
        format_ = format;
        dataBytes_ = 0;
        pacer_.reset(format.sampleRate);
        file_ = std::fopen(path_.c_str(), "wb");
        if (!file_) {
            platform::log("WAV sink: cannot write " + path_ + ": " + std::strerror(errno));
            return false;
        }
        return writeHeader();
    }

    bool write(const std::int16_t* samples, std::size_t frames) override {
        if (!file_) return false;
        std::size_t count = frames * std::size_t(format_.channels);
        std::vector<std::uint8_t> bytes(count * 2);
        for (std::size_t i = 0; i < count; ++i)
            putLE(&bytes[i * 2], std::uint16_t(samples[i]), 2);
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return false;
        dataBytes_ += std::uint32_t(bytes.size());
        if (paced_) pacer_.take(frames);
        return true;
    }

    void drain() override {
        if (file_) writeHeader();
        if (paced_) pacer_.drain();
    }

    void discard() override { pacer_.restart(); }
    void interrupt() override { pacer_.interrupt(); }

    void close() override {
        if (!file_) return;
        writeHeader();
        std::fclose(file_);
        file_ = nullptr;
    }

    std::string name() const override { return "wav:" + path_; }

private:
    bool writeHeader() {
        std::uint8_t h[44] = {};
        std::memcpy(h, "RIFF", 4);
        putLE(h + 4, 36 + dataBytes_, 4);
        std::memcpy(h + 8, "WAVEfmt ", 8);
        putLE(h + 16, 16, 4);
        putLE(h + 20, 1, 2); // PCM
        putLE(h + 22, std::uint32_t(format_.channels), 2);
        putLE(h + 24, std::uint32_t(format_.sampleRate), 4);
        putLE(h + 28, std::uint32_t(format_.sampleRate * format_.channels * 2), 4);
        putLE(h + 32, std::uint32_t(format_.channels * 2), 2);
        putLE(h + 34, 16, 2);
        std::memcpy(h + 36, "data", 4);
        putLE(h + 40, dataBytes_, 4);
        long end = std::ftell(file_);
        std::fseek(file_, 0, SEEK_SET);
        bool ok = std::fwrite(h, 1, sizeof h, file_) == sizeof h;
        std::fseek(file_, end > long(sizeof h) ? end : long(sizeof h), SEEK_SET);
        std::fflush(file_);
        return ok;
    }

    std::string path_;
    bool paced_;
    RealTimePacer pacer_;
    SinkFormat format_;
    std::FILE* file_ = nullptr;
    std::uint32_t dataBytes_ = 0;
};

} // namespace

std::unique_ptr<AudioSink> makeWavSink(std::string path, bool paced) {
    return std::make_unique<WavSink>(std::move(path), paced);
}

} // namespace media

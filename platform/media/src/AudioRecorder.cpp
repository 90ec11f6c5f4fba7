#include "media/AudioRecorder.hpp"

#include "AacFileWriter.hpp"
#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"

#include <atomic>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <thread>
#include <vector>

namespace media {
namespace {

// The capture stream's own buffer on the server: enough to ride out a slow encoder write without
// losing audio, short enough that a flush at record() leaves no old sound in front.
constexpr double kServerBufferSeconds = 2.0;

struct SimpleFree {
    void operator()(pa_simple* s) const { pa_simple_free(s); }
};
using Capture = std::unique_ptr<pa_simple, SimpleFree>;

Capture openCapture(const AudioRecorder::Options& options, const AudioRecorder::Format& format,
                    std::string& error) {
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32NE;
    spec.rate = std::uint32_t(format.sampleRate);
    spec.channels = std::uint8_t(format.channels);
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(pa_usec_to_bytes(pa_usec_t(kServerBufferSeconds * 1e6), &spec));
    attr.fragsize = std::uint32_t(pa_usec_to_bytes(pa_usec_t(AudioRecorder::kPieceSeconds * 1e6), &spec));
    attr.tlength = attr.prebuf = attr.minreq = std::uint32_t(-1);
    int code = 0;
    pa_simple* s = pa_simple_new(options.server.empty() ? nullptr : options.server.c_str(), "skora",
                                 PA_STREAM_RECORD, options.source.empty() ? nullptr : options.source.c_str(),
                                 "Speak Up recording", &spec, nullptr, &attr, &code);
    if (!s) error = std::string("no input device (") + pa_strerror(code) + ")";
    return Capture(s);
}

class PulseRecorder final : public AudioRecorder {
public:
    PulseRecorder(std::string path, Format format, Observer observer, Options options)
        : path_(std::move(path))
        , format_(format)
        , options_(std::move(options))
        , reports_(std::make_shared<Reports>(Reports{std::move(observer), this})) {}

    ~PulseRecorder() override {
        reports_->owner = nullptr;
        // A recording still running when its owner goes is kept, not thrown away.
        endCapture();
    }

    bool prepareToRecord() override {
        if (recording_) return true;
        if (prepared_) return true;
        std::string error;
        capture_ = openCapture(options_, format_, error);
        if (capture_ && !writer_.open(path_, format_.sampleRate, format_.channels, format_.bitRate, error)) {
            capture_.reset();
        }
        if (!capture_) {
            platform::logf("Recorder: cannot prepare %s: %s", path_.c_str(), error.c_str());
            return false;
        }
        prepared_ = true;
        return true;
    }

    bool record() override {
        if (recording_) return true;
        if (!prepareToRecord()) return false;
        // What the input heard between prepare and now is not part of the recording.
        int code = 0;
        pa_simple_flush(capture_.get(), &code);
        captured_ = 0;
        stopRequested_ = false;
        recording_ = true;
        thread_ = std::thread([this] { captureLoop(); });
        return true;
    }

    void stop() override {
        if (!recording_) return;
        const bool ok = endCapture();
        post([ok](Observer& observer) {
            if (observer.finished) observer.finished(ok);
        });
    }

    bool deleteRecording() override {
        if (recording_) return false;
        return std::remove(path_.c_str()) == 0;
    }

    bool isRecording() const override { return recording_; }
    double currentTime() const override { return double(captured_.load()) / format_.sampleRate; }
    const std::string& path() const override { return path_; }

private:
    struct Reports {
        Observer observer;
        PulseRecorder* owner;
    };

    // Capture thread: reads pieces until stopped or failed; the file stays open for endCapture().
    void captureLoop() {
        const std::size_t frames = std::size_t(format_.sampleRate * kPieceSeconds);
        std::vector<float> piece(frames * std::size_t(format_.channels));
        std::string error;
        while (!stopRequested_) {
            int code = 0;
            if (pa_simple_read(capture_.get(), piece.data(), piece.size() * sizeof(float), &code) < 0) {
                error = std::string("capture: ") + pa_strerror(code);
                break;
            }
            if (!writer_.write(piece.data(), frames, error)) break;
            captured_ += std::int64_t(frames);
        }
        if (!error.empty()) {
            failed_ = true;
            platform::logf("Recorder: %s", error.c_str());
            post([error](Observer& observer) {
                if (observer.encodeError) observer.encodeError(error);
            });
            // The owner learns of the end on its loop; stop() there finishes the report.
            post([](Observer&) {}, /*stopOwner=*/true);
        }
    }

    // Ends the capture thread, then finishes the file (or drops it after a failure).
    bool endCapture() {
        if (!thread_.joinable()) return false;
        stopRequested_ = true;
        thread_.join();
        capture_.reset();
        recording_ = false;
        prepared_ = false;
        std::string error;
        if (failed_.exchange(false)) {
            writer_.abandon();
            return false;
        }
        if (!writer_.finish(error)) {
            platform::logf("Recorder: %s", error.c_str());
            return false;
        }
        return true;
    }

    // Runs report on the main loop while the recorder lives; stopOwner first stops the recording
    // that failed on its own, which posts finished(false).
    void post(std::function<void(Observer&)> report, bool stopOwner = false) {
        platform::post([weak = std::weak_ptr(reports_), report = std::move(report), stopOwner] {
            auto reports = weak.lock();
            if (!reports || !reports->owner) return;
            if (stopOwner) {
                reports->owner->stop();
                return;
            }
            report(reports->observer);
        });
    }

    const std::string path_;
    const Format format_;
    const Options options_;
    std::shared_ptr<Reports> reports_;
    Capture capture_;
    AacFileWriter writer_;
    std::thread thread_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> failed_{false};
    std::atomic<std::int64_t> captured_{0};
    bool recording_ = false;
    bool prepared_ = false;
};

} // namespace

std::unique_ptr<AudioRecorder> AudioRecorder::make(const std::string& path, const Format& format,
                                                   Observer observer, std::string& error,
                                                   const Options& options) {
    if (format.sampleRate <= 0 || format.channels < 1 || format.channels > 2) {
        error = "unsupported format";
    } else if (!avcodec_find_encoder(AV_CODEC_ID_AAC)) {
        error = "no AAC encoder";
    } else if (openCapture(options, format, error)) {
        return std::make_unique<PulseRecorder>(path, format, std::move(observer), options);
    }
    platform::logf("Recorder: cannot record to %s: %s", path.c_str(), error.c_str());
    return nullptr;
}

std::unique_ptr<AudioRecorder> AudioRecorder::make(const std::string& path, const Format& format,
                                                   Observer observer, std::string& error) {
    return make(path, format, std::move(observer), error, Options{});
}

} // namespace media

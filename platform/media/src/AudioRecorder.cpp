#include "media/AudioRecorder.hpp"

#include "AacFileWriter.hpp"
#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"

#include <atomic>
#include <functional>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>
#include <thread>
#include <vector>

namespace media {
namespace {

// The capture stream's own buffer on the server: enough to ride out a slow encoder write without
// losing audio, short enough that a flush at record() leaves no old sound in front.
constexpr double kServerBufferSeconds = 2.0;

// A record stream on a main loop of its own. A read from a blocking stream waits for as long as the
// input delivers nothing (a suspended source, a device gone quiet), and a stop would wait with it;
// here each wait for sound is bounded and can be cut short from another thread.
class PulseCapture {
public:
    // Takes a piece of interleaved samples; false (error set) ends the capture.
    using Take = std::function<bool(const float* samples, std::size_t frames, std::string& error)>;

    static std::unique_ptr<PulseCapture> open(const AudioRecorder::Options& options,
                                              const AudioRecorder::Format& format, std::string& error) {
        std::unique_ptr<PulseCapture> capture(new PulseCapture(format.channels));
        if (!capture->connect(options, format)) {
            error = std::string("no input device (") + pa_strerror(capture->errorCode()) + ")";
            return nullptr;
        }
        return capture;
    }

    ~PulseCapture() {
        if (stream_) {
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        pa_mainloop_free(loop_);
    }

    // Drops what the input heard until now.
    void flush() {
        if (pa_operation* op = pa_stream_flush(stream_, nullptr, nullptr)) {
            while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && healthy())
                pa_mainloop_iterate(loop_, 1, nullptr);
            pa_operation_unref(op);
        }
        // What came in before the server's answer was heard before the flush.
        std::string ignored;
        drain([](const float*, std::size_t, std::string&) { return true; }, ignored);
    }

    // Waits at most `wait` seconds (0: only what has come in) for sound and hands it to take.
    bool read(double wait, const Take& take, std::string& error) {
        if (pa_mainloop_prepare(loop_, int(wait * 1e6)) < 0 || pa_mainloop_poll(loop_) < 0 ||
            pa_mainloop_dispatch(loop_) < 0 || !healthy()) {
            error = std::string("capture: ") + pa_strerror(errorCode());
            return false;
        }
        return drain(take, error);
    }

    // Cuts a wait in read() short (any thread).
    void interrupt() { pa_mainloop_wakeup(loop_); }

private:
    explicit PulseCapture(int channels)
        : channels_(std::size_t(channels))
        , loop_(pa_mainloop_new())
        , context_(pa_context_new(pa_mainloop_get_api(loop_), "skora")) {}

    bool connect(const AudioRecorder::Options& options, const AudioRecorder::Format& format) {
        if (pa_context_connect(context_, options.server.empty() ? nullptr : options.server.c_str(),
                               PA_CONTEXT_NOFLAGS, nullptr) < 0)
            return false;
        while (pa_context_get_state(context_) != PA_CONTEXT_READY) {
            if (!healthy() || pa_mainloop_iterate(loop_, 1, nullptr) < 0) return false;
        }
        pa_sample_spec spec{};
        spec.format = PA_SAMPLE_FLOAT32NE;
        spec.rate = std::uint32_t(format.sampleRate);
        spec.channels = std::uint8_t(format.channels);
        pa_buffer_attr attr{};
        attr.maxlength = std::uint32_t(pa_usec_to_bytes(pa_usec_t(kServerBufferSeconds * 1e6), &spec));
        attr.fragsize = std::uint32_t(pa_usec_to_bytes(pa_usec_t(AudioRecorder::kPieceSeconds * 1e6), &spec));
        attr.tlength = attr.prebuf = attr.minreq = std::uint32_t(-1);
        stream_ = pa_stream_new(context_, "Speak Up recording", &spec, nullptr);
        // Without a latency to keep, the source may hand over seconds of sound at a time, and a stop
        // would lose the sound still held on the server.
        if (!stream_ ||
            pa_stream_connect_record(stream_, options.source.empty() ? nullptr : options.source.c_str(),
                                     &attr, PA_STREAM_ADJUST_LATENCY) < 0)
            return false;
        while (pa_stream_get_state(stream_) != PA_STREAM_READY) {
            if (!healthy() || pa_mainloop_iterate(loop_, 1, nullptr) < 0) return false;
        }
        return true;
    }

    bool healthy() const {
        return PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) &&
               (!stream_ || PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)));
    }

    int errorCode() const {
        const int code = pa_context_errno(context_);
        return code ? code : PA_ERR_UNKNOWN;
    }

    bool drain(const Take& take, std::string& error) {
        const std::size_t frameBytes = channels_ * sizeof(float);
        for (;;) {
            const std::size_t readable = pa_stream_readable_size(stream_);
            if (readable == std::size_t(-1)) {
                error = std::string("capture: ") + pa_strerror(errorCode());
                return false;
            }
            if (readable == 0) return true;
            const void* data = nullptr;
            std::size_t bytes = 0;
            if (pa_stream_peek(stream_, &data, &bytes) < 0) {
                error = std::string("capture: ") + pa_strerror(errorCode());
                return false;
            }
            if (bytes == 0) return true;
            const std::size_t frames = bytes / frameBytes;
            bool ok = true;
            if (data) {
                ok = take(static_cast<const float*>(data), frames, error);
            } else {
                // A gap in the input keeps its length as silence, so the recording keeps its time.
                silence_.assign(frames * channels_, 0.0f);
                ok = take(silence_.data(), frames, error);
            }
            pa_stream_drop(stream_);
            if (!ok) return false;
        }
    }

    const std::size_t channels_;
    pa_mainloop* loop_;
    pa_context* context_;
    pa_stream* stream_ = nullptr;
    std::vector<float> silence_;
};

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
        capture_ = PulseCapture::open(options_, format_, error);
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
        capture_->flush();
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

    // Capture thread: reads until stopped or failed; the file stays open for endCapture().
    void captureLoop() {
        const PulseCapture::Take take = [this](const float* samples, std::size_t frames, std::string& error) {
            if (!writer_.write(samples, frames, error)) return false;
            captured_ += std::int64_t(frames);
            return true;
        };
        std::string error;
        bool ok = true;
        while (ok && !stopRequested_)
            ok = capture_->read(kPieceSeconds, take, error);
        // What has come in by the stop still belongs to the recording.
        std::string late;
        if (ok) capture_->read(0, take, late);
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
        capture_->interrupt();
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
    std::unique_ptr<PulseCapture> capture_;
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
    } else if (PulseCapture::open(options, format, error)) {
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

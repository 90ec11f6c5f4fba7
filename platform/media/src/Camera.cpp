/*
 * Finds V4L2 capture devices in a folder, takes single JPEG stills and films videos from them on a
 * background thread. CameraInput opens a device through FFmpeg's video4linux2 input and decodes
 * its packets into frames, and an interrupt callback ends any blocking read at a deadline or on a
 * stop request. takeStill skips the warm-up frames and hands the last one to encodeJpeg.
 * recordVideo opens a CameraInput and a VideoFileWriter and gives both to FilmingCamera, whose
 * thread writes frames until it is stopped, reaches the time limit or fails, then posts the
 * outcome to the observer through the run loop. libavdevice is loaded on the first open, once per
 * process.
 */
#include "media/Camera.hpp"

#include "media/VideoFileWriter.hpp"
#include "media/ffmpeg/Dictionary.hpp"
#include "media/ffmpeg/Error.hpp"
#include "media/ffmpeg/Handles.hpp"
#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

extern "C" {
#include <libavdevice/version_major.h>
#include <libavformat/avformat.h>
#include <libavutil/macros.h>
#include <libswscale/swscale.h>
}

namespace media {
namespace {

// Cameras adjust their exposure over the first frames: the still is taken after these.
constexpr int kWarmUpFrames = 5;
// The frame rate videos are filmed at; the device's own rate when it delivers fewer.
constexpr int kVideoFramesPerSecond = 25;
// A photo's quality on FFmpeg's JPEG scale (2 best .. 31 worst).
constexpr int kStillQuality = 3;

using Clock = std::chrono::steady_clock;

// The library of FFmpeg's capture devices, the one this program was built against.
constexpr const char* kDeviceLibrary = "libavdevice.so." AV_STRINGIFY(LIBAVDEVICE_VERSION_MAJOR);

// The capture devices live in libavdevice, which pulls in some two hundred libraries (SDL, the filter
// graph, speech synthesis, SVG...) that only the camera needs: it is loaded when a camera first
// opens, not with the program, and stays loaded once its devices are registered.
bool registerCaptureDevices() {
    // A function-local static is initialised once, even when called from several threads, and a
    // failed load is remembered too, so later opens fail at once without retrying.
    static const bool registered = [] {
        void* library = ::dlopen(kDeviceLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            platform::logf("Camera: cannot load %s: %s", kDeviceLibrary, ::dlerror());
            return false;
        }
        // The entry point is looked up by name because the library is only loaded at run time.
        auto registerAll = reinterpret_cast<void (*)()>(::dlsym(library, "avdevice_register_all"));
        if (!registerAll) return false;
        registerAll();
        return true;
    }();
    return registered;
}

// A path counts only when it is a character device that opens and reports video capture.
bool isCaptureDevice(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return false;
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    v4l2_capability caps{};
    // When V4L2_CAP_DEVICE_CAPS is set, capabilities describes the whole physical device and
    // device_caps describes this node, so a camera's extra nodes without capture are left out.
    const bool ok = ::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0 &&
                    ((caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities) &
                        V4L2_CAP_VIDEO_CAPTURE;
    ::close(fd);
    return ok;
}

// An opened camera with its decoder; reads give up at the deadline instead of waiting forever.
class CameraInput {
public:
    // The deadline is set before avformat_open_input so that the interrupt callback can abort a
    // device that does not answer within kOpenTimeoutSeconds; on failure error is filled and false
    // returned.
    bool open(const std::string& device, std::string& error) {
        ffmpeg::quietLibraryLog();
        const AVInputFormat* v4l2 = registerCaptureDevices() ? av_find_input_format("video4linux2") : nullptr;
        if (!v4l2) {
            error = "no camera support";
            return false;
        }
        deadline_ = Clock::now() + std::chrono::milliseconds(int(Camera::kOpenTimeoutSeconds * 1000));
        AVFormatContext* raw = avformat_alloc_context();
        // The context keeps a pointer to this object, so the CameraInput must stay at its address
        // for as long as input_ lives.
        raw->interrupt_callback = {&CameraInput::interrupted, this};
        // On failure the library frees the context itself, which is why raw is given to input_
        // only after success.
        int rc = avformat_open_input(&raw, device.c_str(), v4l2, nullptr);
        if (rc < 0) {
            error = device + ": " + ffmpeg::errorText(rc);
            return false;
        }
        input_.reset(raw);
        // The stream index is kept so that next() can drop packets of any other stream.
        stream_ = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream_ < 0) {
            error = device + ": no video";
            return false;
        }
        const AVCodecParameters* par = raw->streams[stream_]->codecpar;
        const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
        codec_ = ffmpeg::makeCodecContext(decoder);
        if (!codec_ || avcodec_parameters_to_context(codec_.get(), par) < 0 ||
            avcodec_open2(codec_.get(), decoder, nullptr) < 0) {
            error = device + ": frames cannot be decoded";
            return false;
        }
        return true;
    }

    // The next picture, or nullptr at the deadline, on a failure or when stopped.
    AVFrame* next(const std::atomic<bool>* stop = nullptr) {
        // The deadline is renewed on every call, so each frame gets the full timeout rather than
        // the whole recording sharing one.
        stop_ = stop;
        deadline_ = Clock::now() + std::chrono::milliseconds(int(Camera::kOpenTimeoutSeconds * 1000));
        for (;;) {
            // Frames the decoder already holds are taken before reading more, since one packet can
            // yield zero or several frames; the returned frame belongs to frame_ and is reused by
            // the next call, so callers unreference it first.
            if (avcodec_receive_frame(codec_.get(), frame_.get()) == 0) return frame_.get();
            // A read fails at the end of input, on an error, or when the interrupt callback
            // reports the deadline or a stop.
            if (av_read_frame(input_.get(), packet_.get()) < 0) return nullptr;
            ffmpeg::PacketRef ref(packet_.get());
            // A send error is ignored: a packet that does not decode only yields no frame, and the
            // loop reads on until the deadline.
            if (packet_->stream_index == stream_) avcodec_send_packet(codec_.get(), packet_.get());
        }
    }
    const AVCodecParameters& parameters() const { return *input_->streams[stream_]->codecpar; }
    double framesPerSecond() const { return av_q2d(input_->streams[stream_]->avg_frame_rate); }

private:
    // A nonzero result makes the blocking FFmpeg call in progress give up; it runs on the reading
    // thread while stop_ may be set from another.
    static int interrupted(void* self) {
        auto* input = static_cast<CameraInput*>(self);
        return Clock::now() > input->deadline_ || (input->stop_ && *input->stop_);
    }

    ffmpeg::Input input_;
    ffmpeg::CodecContext codec_;
    ffmpeg::Frame frame_ = ffmpeg::makeFrame();
    ffmpeg::Packet packet_ = ffmpeg::makePacket();
    int stream_ = -1;
    Clock::time_point deadline_;
    const std::atomic<bool>* stop_ = nullptr;
};

// The camera's frame is converted by swscale, at the same size, into full-range YUV 4:2:0, encoded
// as one frame with a fixed quantiser, and its packet's bytes returned as the JPEG.
std::optional<std::string> encodeJpeg(const AVFrame& picture, std::string& error) {
    const AVCodec* mjpeg = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    auto codec = ffmpeg::makeCodecContext(mjpeg);
    if (!codec) {
        error = "no JPEG encoder";
        return std::nullopt;
    }
    codec->width = picture.width;
    codec->height = picture.height;
    codec->pix_fmt = AV_PIX_FMT_YUVJ420P;
    // A time base is needed to open the encoder even though a single still has no timing.
    codec->time_base = AVRational{1, 25};
    codec->flags |= AV_CODEC_FLAG_QSCALE;
    // In fixed-quantiser mode the quality is given in lambda units, so kStillQuality 3 becomes
    // FF_QP2LAMBDA * 3.
    codec->global_quality = FF_QP2LAMBDA * kStillQuality;
    if (avcodec_open2(codec.get(), mjpeg, nullptr) < 0) {
        error = "JPEG encoder cannot open";
        return std::nullopt;
    }
    auto frame = ffmpeg::makeFrame();
    frame->width = picture.width;
    frame->height = picture.height;
    frame->format = codec->pix_fmt;
    // The frame carries the same lambda, since a qscale encoder takes its quality from each frame.
    frame->quality = codec->global_quality;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return std::nullopt;
    SwsContext* scale =
        sws_getContext(picture.width, picture.height, AVPixelFormat(picture.format), picture.width,
                       picture.height, codec->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scale) {
        error = "camera pictures cannot be converted";
        return std::nullopt;
    }
    sws_scale(scale, picture.data, picture.linesize, 0, picture.height, frame->data, frame->linesize);
    sws_freeContext(scale);
    auto packet = ffmpeg::makePacket();
    // Sending nullptr right after the frame flushes the encoder, so the single packet can be
    // received at once.
    if (avcodec_send_frame(codec.get(), frame.get()) < 0 || avcodec_send_frame(codec.get(), nullptr) < 0 ||
        avcodec_receive_packet(codec.get(), packet.get()) < 0) {
        error = "the picture does not encode";
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(packet->data), std::size_t(packet->size));
}

// Owns the input and writer; filming starts in the constructor and stop() joins the thread, so the
// thread never outlives these members.
class FilmingCamera final : public Camera {
public:
    FilmingCamera(std::unique_ptr<CameraInput> input, std::unique_ptr<VideoFileWriter> writer,
                  double maxSeconds, Observer observer)
        : input_(std::move(input))
        , writer_(std::move(writer))
        , maxSeconds_(maxSeconds)
        , reports_(std::make_shared<Observer>(std::move(observer))) {
        // Set before the thread starts so that isRecording() is true as soon as the object exists.
        recording_ = true;
        thread_ = std::thread([this] { film(); });
    }
    ~FilmingCamera() override {
        // reports_ is the only owner of the observer, so resetting it before joining makes the
        // posted task's weak_ptr expire, and no report reaches an observer after the camera is
        // gone.
        reports_.reset();
        stop();
    }

    void stop() override {
        stopRequested_ = true;
        // The joinable check makes a second stop(), as from the destructor after an explicit stop,
        // do nothing.
        if (thread_.joinable()) thread_.join();
    }
    bool isRecording() const override { return recording_; }
    double currentTime() const override { return elapsed_; }

private:
    void film() {
        const auto start = Clock::now();
        std::string error;
        bool ok = true;
        while (!stopRequested_) {
            // Passing stopRequested_ lets stop() break a read that is blocked inside FFmpeg.
            AVFrame* picture = input_->next(&stopRequested_);
            if (!picture) {
                // A missing frame after a stop request is a normal end, not a failure.
                if (!stopRequested_) {
                    error = "the camera stopped delivering pictures";
                    ok = false;
                }
                break;
            }
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            // A frame at or past the limit ends filming normally and is not written: with
            // maxSeconds 10, a frame at 10.02 s closes the file.
            if (seconds >= maxSeconds_) break;
            elapsed_ = seconds;
            ffmpeg::FrameRef ref(picture);
            // Timestamps come from the wall clock since start, not from a frame count, so dropped
            // frames keep real timing.
            if (!writer_->write(*picture, seconds, error)) {
                ok = false;
                break;
            }
        }
        // Only a clean run is finished; any failure abandons the writer, so its partial file is
        // discarded.
        if (ok && !writer_->finish(error)) ok = false;
        if (!ok) {
            writer_->abandon();
            platform::logf("Camera: %s", error.c_str());
        }
        // Cleared before posting, so the observer already sees isRecording() false when it is
        // called.
        recording_ = false;
        // The report runs later on the run-loop thread, not on this one, and only if the observer
        // still exists then.
        platform::post([weak = std::weak_ptr(reports_), ok, error] {
            if (auto observer = weak.lock(); observer && observer->finished) observer->finished(ok, error);
        });
    }

    std::unique_ptr<CameraInput> input_;
    std::unique_ptr<VideoFileWriter> writer_;
    const double maxSeconds_;
    std::shared_ptr<Observer> reports_;
    std::thread thread_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> recording_{false};
    std::atomic<double> elapsed_{0};
};

} // namespace

// Only entries whose name begins with "video" are probed; the sort is by text, so "video10" comes
// before "video2".
std::vector<std::string> Camera::devices(const std::string& folder) {
    std::vector<std::string> found;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind("video", 0) != 0) continue;
        const std::string path = folder + "/" + name;
        if (isCaptureDevice(path)) found.push_back(path);
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

// The loop reads kWarmUpFrames + 1 frames, six in all, releasing each earlier one so that only the
// last is kept; the frame still belongs to input and stays valid until input is destroyed after
// encoding.
std::optional<std::string> Camera::takeStill(const std::string& device, std::string& error) {
    CameraInput input;
    AVFrame* picture = nullptr;
    if (input.open(device, error)) {
        for (int i = 0; i <= kWarmUpFrames; ++i) {
            if (picture) av_frame_unref(picture);
            picture = input.next();
            if (!picture) break;
        }
        // Set only when the device opened; otherwise error already holds open()'s message.
        if (!picture) error = device + ": no picture";
    }
    std::optional<std::string> jpeg;
    if (picture) jpeg = encodeJpeg(*picture, error);
    if (!jpeg) platform::logf("Camera: %s", error.c_str());
    return jpeg;
}

std::unique_ptr<Camera> Camera::recordVideo(const std::string& device, const std::string& path,
                                            double maxSeconds, Observer observer, std::string& error) {
    auto input = std::make_unique<CameraInput>();
    auto writer = std::make_unique<VideoFileWriter>();
    if (input->open(device, error)) {
        const auto& par = input->parameters();
        // avg_frame_rate can be unknown, giving 0 or NaN, which fails the test below: a 30 fps
        // device films at 25, a 15 fps one at 15, 7.5 at 7, an unknown rate at 25.
        const double deviceRate = input->framesPerSecond();
        const int rate =
            deviceRate >= 1 ? std::min(kVideoFramesPerSecond, int(deviceRate)) : kVideoFramesPerSecond;
        // On success both objects move into FilmingCamera, which starts filming at once; on
        // failure they are destroyed on return.
        if (writer->open(path, par.width, par.height, rate, error))
            return std::make_unique<FilmingCamera>(std::move(input), std::move(writer), maxSeconds,
                                                   std::move(observer));
    }
    platform::logf("Camera: %s", error.c_str());
    return nullptr;
}

} // namespace media

/*
 * Encodes pictures to MPEG-4 video in a mov file through EncodedFile. open sets up the encoder,
 * and write scales each picture to the encoder's size and YUV 4:2:0 before sending it. finish
 * flushes and closes the file. abandon drops the encoder, file and scaler; it runs before every
 * open and in the destructor, so one writer can be reused.
 */
#include "media/VideoFileWriter.hpp"

#include "EncodedFile.hpp"
#include "media/ffmpeg/Error.hpp"
#include "media/ffmpeg/Handles.hpp"

#include <cmath>
#include <cstdio>

extern "C" {
#include <libswscale/swscale.h>
}

namespace media {
namespace {

// Bits per pixel per second for the "medium" quality a phone films contributions in.
constexpr double kBitsPerPixelSecond = 0.1;

struct ScaleFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

} // namespace

struct VideoFileWriter::State {
    ffmpeg::CodecContext codec;
    EncodedFile file;
    std::unique_ptr<SwsContext, ScaleFree> scale;
    ffmpeg::Frame frame = ffmpeg::makeFrame();
    std::int64_t lastPts = -1;
};

VideoFileWriter::VideoFileWriter()
    : state_(std::make_unique<State>()) {}

VideoFileWriter::~VideoFileWriter() {
    abandon();
}

bool VideoFileWriter::open(const std::string& path, int width, int height, int framesPerSecond,
                           std::string& error) {
    abandon();
    State& s = *state_;
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    s.codec = ffmpeg::makeCodecContext(encoder);
    if (!s.codec || width <= 0 || height <= 0 || framesPerSecond <= 0) {
        error = "no video encoder for the size";
        return false;
    }
    // For example, 641×481 becomes 640×480.
    s.codec->width = width & ~1; // the encoder's chroma planes need even sides
    s.codec->height = height & ~1;
    s.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    s.codec->time_base = AVRational{1, framesPerSecond};
    s.codec->framerate = AVRational{framesPerSecond, 1};
    // Computed from the requested size: 1280×720 at 30 fps gives about 2.76 Mbit/s.
    s.codec->bit_rate = std::int64_t(kBitsPerPixelSecond * width * height * framesPerSecond);
    // A keyframe comes about once a second.
    s.codec->gop_size = framesPerSecond;
    // With this flag the stream headers go into the codec's extradata, which the mov container
    // stores once.
    s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(s.codec.get(), encoder, nullptr);
    if (rc < 0) {
        error = "video encoder: " + ffmpeg::errorText(rc);
        return false;
    }
    s.lastPts = -1;
    return s.file.open(path, "mov", *s.codec, error);
}

bool VideoFileWriter::write(const AVFrame& picture, double seconds, std::string& error) {
    State& s = *state_;
    if (!s.file.isOpen()) {
        error = "no video open";
        return false;
    }
    // Seconds become ticks of 1/fps: at 30 fps, 1.234 s is tick 37.
    const auto pts = std::int64_t(std::llround(seconds * s.codec->time_base.den / s.codec->time_base.num));
    // A picture landing on an already written tick is dropped, and that still counts as success.
    if (pts <= s.lastPts) return true;
    // The cached context is reused while the picture's size and format stay the same; release and
    // reset pass ownership through the call.
    s.scale.reset(sws_getCachedContext(s.scale.release(), picture.width, picture.height,
                                       AVPixelFormat(picture.format), s.codec->width, s.codec->height,
                                       s.codec->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!s.scale) {
        error = "video: pictures of that format cannot be converted";
        return false;
    }
    // Each picture gets a fresh buffer, so the encoder, which may keep a reference to a frame it
    // was sent, never sees that frame overwritten.
    av_frame_unref(s.frame.get());
    s.frame->width = s.codec->width;
    s.frame->height = s.codec->height;
    s.frame->format = s.codec->pix_fmt;
    int rc = av_frame_get_buffer(s.frame.get(), 0);
    if (rc < 0) {
        error = "video frame: " + ffmpeg::errorText(rc);
        return false;
    }
    sws_scale(s.scale.get(), picture.data, picture.linesize, 0, picture.height, s.frame->data,
              s.frame->linesize);
    s.frame->pts = pts;
    s.lastPts = pts;
    rc = avcodec_send_frame(s.codec.get(), s.frame.get());
    if (rc < 0) {
        error = "video encoder: " + ffmpeg::errorText(rc);
        return false;
    }
    return s.file.writePackets(*s.codec, error);
}

bool VideoFileWriter::finish(std::string& error) {
    State& s = *state_;
    if (!s.file.isOpen()) {
        error = "no video open";
        return false;
    }
    const bool ok = s.file.finish(*s.codec, error);
    // Everything is dropped whether or not finish succeeded, so a new open is needed after it.
    abandon();
    return ok;
}

void VideoFileWriter::abandon() {
    state_->file.abandon();
    state_->codec.reset();
    state_->scale.reset();
}

} // namespace media

/*
 * Encodes a short drawn animation as VP8 in a WebM file held entirely in memory. make() opens the
 * encoder and the WebM muxer and routes the muxer's output through writeBytes and seekBytes into a
 * Sink. For each frame index it draws the picture with Cairo, converts it to planar YUV 4:2:0 and
 * sends it to the encoder, and drain() moves each finished packet into the muxer. After the last
 * frame the encoder is flushed and the trailer written, and the Sink's bytes become the shared
 * result. A failure at any step gives null.
 */
#include "demo/DemoVideo.hpp"

#include "media/ffmpeg/Handles.hpp"
#include "platform/Log.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavutil/opt.h>
}

namespace demo {

namespace {

// Size of the scratch buffer handed to the AVIO context, which collects the muxer's writes before
// passing them to writeBytes.
constexpr size_t IoBufferSize = 32 * 1024;
constexpr int BitRate = 400'000; // plenty for a flat drawing at this size

// The muxer writes (and seeks back to patch sizes) into memory.
struct Sink {
    std::vector<std::uint8_t> bytes;
    // Next write offset; after a seek back it can sit before the end, so later writes overwrite
    // bytes in place instead of appending.
    size_t position = 0;
};

int writeBytes(void* opaque, std::uint8_t* data, int size) {
    auto* sink = static_cast<Sink*>(opaque);
    const auto n = static_cast<size_t>(size);
    // The buffer grows only when a write runs past the current end: at position 100 with 8 bytes
    // and a size of 104, it is resized to 108.
    if (sink->position + n > sink->bytes.size()) sink->bytes.resize(sink->position + n);
    std::memcpy(sink->bytes.data() + sink->position, data, n);
    sink->position += n;
    return size;
}

// AVSEEK_SIZE asks for the total length; any other `whence` adds the offset to the start, the
// current position or the end.
int64_t seekBytes(void* opaque, int64_t offset, int whence) {
    auto* sink = static_cast<Sink*>(opaque);
    if (whence == AVSEEK_SIZE) return static_cast<int64_t>(sink->bytes.size());
    int64_t base = whence == SEEK_CUR   ? static_cast<int64_t>(sink->position)
                   : whence == SEEK_END ? static_cast<int64_t>(sink->bytes.size())
                                        : 0;
    // A target before the start is refused; a target past the end is accepted, and the next
    // write's resize zero-fills the gap.
    if (base + offset < 0) return -1;
    sink->position = static_cast<size_t>(base + offset);
    return static_cast<int64_t>(sink->position);
}

void drawPicture(cairo_t* cr, int index) {
    // Seconds into the video, for example frame 15 at 15 frames per second gives 1.0.
    const double t = index / static_cast<double>(DemoVideo::FramesPerSecond);
    cairo_pattern_t* ground = cairo_pattern_create_linear(0, 0, DemoVideo::Width, DemoVideo::Height);
    cairo_pattern_add_color_stop_rgb(ground, 0, 0.56, 0.0, 0.35);
    cairo_pattern_add_color_stop_rgb(ground, 1, 0.11, 0.17, 0.23);
    cairo_set_source(cr, ground);
    cairo_paint(cr);
    cairo_pattern_destroy(ground);
    // A ball that crosses the picture once in the video's length, bouncing.
    const double x = 20 + (DemoVideo::Width - 40) * t / DemoVideo::Seconds;
    // The height bounces with |sin(1.5πt)|: at t = 0 the ball is at 150 (Height - 30), and at t =
    // 1/3 s it reaches its top at 60. Meanwhile x runs from 20 to Width - 20 over the video's
    // length.
    const double y = DemoVideo::Height - 30 - std::fabs(std::sin(t * M_PI * 1.5)) * 90;
    cairo_set_source_rgb(cr, 1, 0.8, 0.2);
    cairo_arc(cr, x, y, 12, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 26);
    cairo_move_to(cr, 16, 40);
    cairo_show_text(cr, "Skora Video");
    char clock[16];
    // Formats the elapsed time as "0:" plus a width-4, one-decimal number, so t = 2.333 shows as
    // "0:02.3".
    std::snprintf(clock, sizeof clock, "0:%04.1f", t);
    cairo_set_font_size(cr, 16);
    cairo_move_to(cr, 16, 64);
    cairo_show_text(cr, clock);
}

// BT.601 studio range from Cairo's native-endian xRGB.
void toYuv(const unsigned char* argb, int stride, AVFrame& frame) {
    // Integer BT.601 coefficients scaled by 256, with +128 for rounding and the +16/+128 offsets.
    // White (255, 255, 255) gives Y = (220·255 + 128) >> 8 = 219, plus 16 = 235, and both chroma
    // values 128.
    for (int y = 0; y < DemoVideo::Height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(argb + y * stride);
        for (int x = 0; x < DemoVideo::Width; ++x) {
            const std::uint32_t p = row[x];
            // Cairo's RGB24 keeps each pixel in a native-endian 32-bit word with red in bits
            // 16–23, so reading whole words makes these shifts independent of byte order.
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            frame.data[0][y * frame.linesize[0] + x] =
                static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
            // Chroma is taken from the top-left pixel of each 2×2 block, without averaging the
            // other three.
            if (x % 2 == 0 && y % 2 == 0) {
                frame.data[1][(y / 2) * frame.linesize[1] + x / 2] =
                    static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
                frame.data[2][(y / 2) * frame.linesize[2] + x / 2] =
                    static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
            }
        }
    }
}

struct OutputFree {
    void operator()(AVFormatContext* f) const { avformat_free_context(f); }
};

// Moves every packet the encoder has ready into the muxer. EAGAIN (it needs more input) and EOF
// (it has been flushed) both count as success.
bool drain(AVCodecContext& codec, AVFormatContext& out, AVStream& stream, AVPacket& packet) {
    while (true) {
        int status = avcodec_receive_packet(&codec, &packet);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
        if (status < 0) return false;
        // Packet times are converted from the codec's 1/FramesPerSecond units to the stream's time
        // base, which the muxer may change while writing the header.
        av_packet_rescale_ts(&packet, codec.time_base, stream.time_base);
        packet.stream_index = stream.index;
        if (av_interleaved_write_frame(&out, &packet) < 0) return false;
    }
}

} // namespace

DemoVideo::Bytes DemoVideo::make() {
    const AVCodec* vp8 = avcodec_find_encoder(AV_CODEC_ID_VP8);
    if (!vp8) {
        platform::log("demo: no VP8 encoder; the video page has no video");
        return nullptr;
    }
    auto codec = media::ffmpeg::makeCodecContext(vp8);
    codec->width = Width;
    codec->height = Height;
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->time_base = AVRational{1, FramesPerSecond};
    codec->framerate = AVRational{FramesPerSecond, 1};
    codec->bit_rate = BitRate;
    codec->gop_size = FramesPerSecond; // a key frame a second, so seeking lands anywhere
    // Sets the encoder's private "deadline" option through priv_data, choosing its realtime mode.
    av_opt_set(codec->priv_data, "deadline", "realtime", 0);

    AVFormatContext* raw = nullptr;
    // No file name is given, because the output goes through the custom AVIO context set up below.
    if (avformat_alloc_output_context2(&raw, nullptr, "webm", nullptr) < 0 || !raw) return nullptr;
    std::unique_ptr<AVFormatContext, OutputFree> out(raw);
    // Some containers want codec headers in the stream parameters rather than in the packets; the
    // flag must be set before avcodec_open2.
    if (out->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(codec.get(), vp8, nullptr) < 0) return nullptr;
    AVStream* stream = avformat_new_stream(out.get(), nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, codec.get()) < 0) return nullptr;
    stream->time_base = codec->time_base;

    Sink sink;
    // The AVIO context is write-only (flag 1) with no read callback. seekBytes lets the muxer go
    // back and patch sizes once the data is known.
    auto* buffer = static_cast<unsigned char*>(av_malloc(IoBufferSize));
    media::ffmpeg::IOContext io(
        avio_alloc_context(buffer, static_cast<int>(IoBufferSize), 1, &sink, nullptr, writeBytes, seekBytes));
    if (!io) return nullptr;
    out->pb = io.get();
    if (avformat_write_header(out.get(), nullptr) < 0) return nullptr;

    auto frame = media::ffmpeg::makeFrame();
    frame->format = codec->pix_fmt;
    frame->width = Width;
    frame->height = Height;
    auto packet = media::ffmpeg::makePacket();
    // The planes can only be allocated after format, width and height are set.
    if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width, Height);
    cairo_t* cr = cairo_create(surface);
    bool ok = true;
    // 4 seconds × 15 frames per second = 60 frames.
    const int frames = static_cast<int>(Seconds * FramesPerSecond);
    for (int i = 0; ok && i < frames; ++i) {
        drawPicture(cr, i);
        cairo_surface_flush(surface);
        // The encoder may still hold references to the previous frame's planes; this gives the
        // frame its own buffers before they are overwritten.
        ok = av_frame_make_writable(frame.get()) >= 0;
        if (!ok) break;
        toYuv(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface), *frame);
        // The timestamp counts frames, in the codec's 1/FramesPerSecond time base.
        frame->pts = i;
        ok = avcodec_send_frame(codec.get(), frame.get()) >= 0 && drain(*codec, *out, *stream, *packet);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // A null frame puts the encoder into draining mode, so drain() collects the remaining packets
    // up to EOF. The trailer is written only if every earlier step succeeded.
    ok = ok && avcodec_send_frame(codec.get(), nullptr) >= 0 && drain(*codec, *out, *stream, *packet) &&
         av_write_trailer(out.get()) >= 0;
    // The flush pushes the AVIO buffer's last bytes into the Sink. pb is then unhooked so the
    // format context no longer refers to the AVIO context that `io` owns.
    avio_flush(io.get());
    out->pb = nullptr;
    if (!ok) {
        platform::log("demo: the demo video could not be encoded");
        return nullptr;
    }
    // The bytes move into a shared pointer to const, so every caller shares one buffer.
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(sink.bytes));
}

} // namespace demo

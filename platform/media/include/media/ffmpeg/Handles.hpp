#pragma once
// Owning handles for FFmpeg's C objects: each frees its object with the library's own call, so no
// path (early return, failure half-way through a set-up) leaks one. Thread rules are FFmpeg's: one
// object is used by one thread at a time.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>

namespace media::ffmpeg {

struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct ParserClose {
    void operator()(AVCodecParserContext* p) const { av_parser_close(p); }
};
// An input opened with avformat_open_input is closed with avformat_close_input.
struct InputClose {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
// An I/O context made with avio_alloc_context: its (possibly reallocated) buffer goes with it.
struct IOContextFree {
    void operator()(AVIOContext* io) const {
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
using Parser = std::unique_ptr<AVCodecParserContext, ParserClose>;
using Input = std::unique_ptr<AVFormatContext, InputClose>;
using IOContext = std::unique_ptr<AVIOContext, IOContextFree>;

inline Packet makePacket() {
    return Packet(av_packet_alloc());
}
inline Frame makeFrame() {
    return Frame(av_frame_alloc());
}
inline CodecContext makeCodecContext(const AVCodec* codec) {
    return CodecContext(codec ? avcodec_alloc_context3(codec) : nullptr);
}
inline Parser makeParser(AVCodecID codec) {
    return Parser(av_parser_init(codec));
}

// Unreferences a packet or frame when the scope ends, so a loop body cannot keep a reference by mistake.
template <typename T, void (*Unref)(T*)> class ScopedRef {
public:
    explicit ScopedRef(T* object)
        : object_(object) {}
    ~ScopedRef() { Unref(object_); }
    ScopedRef(const ScopedRef&) = delete;
    ScopedRef& operator=(const ScopedRef&) = delete;

private:
    T* object_;
};
using PacketRef = ScopedRef<AVPacket, av_packet_unref>;
using FrameRef = ScopedRef<AVFrame, av_frame_unref>;

} // namespace media::ffmpeg

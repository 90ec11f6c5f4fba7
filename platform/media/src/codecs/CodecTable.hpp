/*
 * Declares the one table that joins the programs to the codec module: a size followed by one
 * function pointer for each entry of SKORA_CODEC_FUNCTIONS, each typed from the FFmpeg header's
 * own declaration. The same list macro is expanded in three places. The module fills a table with
 * the functions' addresses, the loader finds that table by its exported symbol and checks its
 * size, and CodecCalls.cpp generates a forwarding definition per entry that calls through the
 * matching member. Because members, initializers and forwarders all come from one list, they share
 * its order and types within a build. The FFmpeg headers are included inside extern "C" because
 * they declare C functions, which decltype(&::name) must name by their C linkage.
 */
#pragma once
// The seam between the programs and libskora-media.so, the module that holds FFmpeg: the module
// hands out one table of the library's functions that this code calls, and the programs' own
// definitions of those functions (CodecCalls.cpp) go through it. Inline only: both sides compile it.
//
// A function the media code starts to call is added to the list below, with the number of its
// parameters; a list that misses one fails the programs' link, and a wrong count fails to compile.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstddef>

// X(function, number of parameters)
#define SKORA_CODEC_FUNCTIONS(X)                                                                             \
    X(av_channel_layout_compare, 2)                                                                          \
    X(av_channel_layout_copy, 2)                                                                             \
    X(av_channel_layout_default, 2)                                                                          \
    X(av_channel_layout_uninit, 1)                                                                           \
    X(av_dict_free, 1)                                                                                       \
    X(av_dict_set, 4)                                                                                        \
    X(av_dict_set_int, 4)                                                                                    \
    X(av_find_best_stream, 6)                                                                                \
    X(av_find_input_format, 1)                                                                               \
    X(av_frame_alloc, 0)                                                                                     \
    X(av_frame_free, 1)                                                                                      \
    X(av_frame_get_buffer, 2)                                                                                \
    X(av_frame_unref, 1)                                                                                     \
    X(av_interleaved_write_frame, 2)                                                                         \
    X(av_log_format_line2, 7)                                                                                \
    X(av_log_get_level, 0)                                                                                   \
    X(av_log_set_callback, 1)                                                                                \
    X(av_log_set_level, 1)                                                                                   \
    X(av_mallocz, 1)                                                                                         \
    X(av_new_packet, 2)                                                                                      \
    X(av_packet_alloc, 0)                                                                                    \
    X(av_packet_free, 1)                                                                                     \
    X(av_packet_rescale_ts, 3)                                                                               \
    X(av_packet_unref, 1)                                                                                    \
    X(av_parser_close, 1)                                                                                    \
    X(av_parser_init, 1)                                                                                     \
    X(av_parser_parse2, 9)                                                                                   \
    X(av_read_frame, 2)                                                                                      \
    X(av_strdup, 1)                                                                                          \
    X(av_strerror, 3)                                                                                        \
    X(av_write_trailer, 1)                                                                                   \
    X(avcodec_alloc_context3, 1)                                                                             \
    X(avcodec_find_decoder, 1)                                                                               \
    X(avcodec_find_encoder, 1)                                                                               \
    X(avcodec_flush_buffers, 1)                                                                              \
    X(avcodec_free_context, 1)                                                                               \
    X(avcodec_open2, 3)                                                                                      \
    X(avcodec_parameters_from_context, 2)                                                                    \
    X(avcodec_parameters_to_context, 2)                                                                      \
    X(avcodec_receive_frame, 2)                                                                              \
    X(avcodec_receive_packet, 2)                                                                             \
    X(avcodec_send_frame, 2)                                                                                 \
    X(avcodec_send_packet, 2)                                                                                \
    X(avformat_alloc_context, 0)                                                                             \
    X(avformat_alloc_output_context2, 4)                                                                     \
    X(avformat_close_input, 1)                                                                               \
    X(avformat_find_stream_info, 2)                                                                          \
    X(avformat_free_context, 1)                                                                              \
    X(avformat_new_stream, 2)                                                                                \
    X(avformat_open_input, 4)                                                                                \
    X(avformat_seek_file, 6)                                                                                 \
    X(avformat_write_header, 2)                                                                              \
    X(avio_closep, 1)                                                                                        \
    X(avio_open, 3)                                                                                          \
    X(swr_alloc_set_opts2, 9)                                                                                \
    X(swr_convert, 5)                                                                                        \
    X(swr_free, 1)                                                                                           \
    X(swr_get_out_samples, 2)                                                                                \
    X(swr_init, 1)                                                                                           \
    X(sws_freeContext, 1)                                                                                    \
    X(sws_getCachedContext, 11)                                                                              \
    X(sws_getContext, 10)                                                                                    \
    X(sws_scale, 7)

namespace media::codecs {

// An aggregate whose members come in list order after size. Module.cpp initializes it positionally
// in that same order, so an entry added to the list gets a member and an initializer in matching
// places. The loader reads size before it touches any pointer.
struct CodecTable {
    // sizeof(CodecTable) of the build that made the module: a module from another build is refused.
    std::size_t size;
// Each entry becomes a member named like the function, with the exact pointer type of the header's
// declaration. A call through table->name therefore takes the same arguments and returns the same
// result as the library function. The arity argument is not used here; only the forwarding
// definitions need it.
#define SKORA_CODEC_MEMBER(name, arity) decltype(&::name) name;
    SKORA_CODEC_FUNCTIONS(SKORA_CODEC_MEMBER)
#undef SKORA_CODEC_MEMBER
};

// The module's one entry point, skora_media_codec_table.
using CodecTableEntry = const CodecTable*();
// Must spell the name declared with C linkage at the end of this header. dlsym looks the symbol up
// by this text, and C linkage keeps the name unmangled, so the two match.
inline constexpr const char* CodecTableSymbol = "skora_media_codec_table";
// Passed to platform::programModulePath to find the module's path, and shown by itself in the
// load-failure log line when that path comes back empty.
inline constexpr const char* ModuleName = "libskora-media.so";

} // namespace media::codecs

// Declaring the entry with C linkage and default visibility here makes the definition in
// Module.cpp take the same linkage and visibility. It stays exported under its plain name even
// when the rest is built with hidden visibility. The declared type is the function type
// CodecTableEntry, which the loader casts the dlsym result to.
extern "C" __attribute__((visibility("default"))) media::codecs::CodecTableEntry skora_media_codec_table;

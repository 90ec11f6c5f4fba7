// The media input: an episode address as the service sends it (before the first NUL), and the file
// behind it (after the first NUL), opened and decoded a little way as the player does.
#include "MediaInput.hpp"
#include "fuzz/FuzzInput.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

int neverInterrupt(void*) {
    return 0;
}

void decodeSome(media::MediaInput& input) {
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (int packets = 0; packets < 64 && av_read_frame(input.format(), packet) >= 0; ++packets) {
        if (packet->stream_index == input.streamIndex() && avcodec_send_packet(input.decoder(), packet) >= 0)
            while (avcodec_receive_frame(input.decoder(), frame) >= 0)
                (void)input.seconds(frame->pts);
        av_packet_unref(packet);
    }
    (void)input.duration();
    (void)input.readFailed();
    av_frame_free(&frame);
    av_packet_free(&packet);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog quiet;
    const auto [address, body] = fuzz::split(fuzz::text(data, size));
    // Whatever the address, nothing but http and https may come of it, and no file path.
    if (auto url = media::MediaInput::inputUrlFor(address); url && url->starts_with("file:"))
        __builtin_trap();
    if (body.empty()) return 0;
    static const std::string file =
        (std::filesystem::temp_directory_path() / ("skora-fuzz-media-" + std::to_string(::getpid())))
            .string();
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(body.data(), static_cast<std::streamsize>(body.size()));
    media::MediaPlayer::Options options;
    options.ioTimeout = 1;
    std::string error;
    if (auto input = media::MediaInput::openFile(file, options, {neverInterrupt, nullptr}, error))
        decodeSome(*input);
    return 0;
}

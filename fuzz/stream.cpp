// The live stream's bytes through the push parser, cut where the input's first byte says.
#include "fuzz/FuzzInput.hpp"
#include "media/AudioStreamParser.hpp"

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    fuzz::QuietLog quiet;
    // Chunk length is 1 + 7·b for the first byte b, from 1 byte (b = 0) to 1786 bytes (b = 255); b
    // = 3 feeds the rest in 22-byte pieces.
    const std::size_t chunk = 1 + data[0] * 7u;
    // An odd first byte hints ADTS AAC, an even one MP3.
    const auto hint = (data[0] & 1) ? media::FileType::AACADTS : media::FileType::MP3;
    // Filled in only after open returns, so the property callback reaches the parser through this
    // variable.
    media::AudioStreamParser* parser = nullptr;
    auto owned = media::AudioStreamParser::open(
        hint,
        [&](media::AudioStreamParser::Property property) {
            if (property != media::AudioStreamParser::Property::DataFormat) return;
            media::StreamDescription format{};
            std::vector<media::StreamDescription> formats;
            std::vector<std::uint8_t> cookie;
            (void)parser->dataFormat(&format);
            (void)parser->formatList(&formats);
            (void)parser->magicCookieData(&cookie);
        },
        [](const std::uint8_t* bytes, std::uint32_t count, std::uint32_t packets,
           const media::PacketDescription* descriptions) {
            // Every packet must lie inside the bytes handed over.
            volatile std::uint8_t sink = 0;
            for (std::uint32_t i = 0; i < packets; ++i) {
                const auto& packet = descriptions[i];
                // The sum is taken in 64 bits so that a large offset plus size cannot wrap past
                // the bound.
                if (packet.startOffset < 0 || std::uint64_t(packet.startOffset) + packet.dataByteSize > count)
                    __builtin_trap();
                // Reading each nonempty packet's last byte into a volatile makes the described
                // range actually be read.
                if (packet.dataByteSize) sink = sink + bytes[packet.startOffset + packet.dataByteSize - 1];
            }
        });
    parser = owned.get();
    if (!parser) return 0;
    // Byte 0 only configures, so feeding starts at 1. The last flag is set for a chunk other than
    // the first when that chunk starts with 0xFF and bit 1 of byte 0 is on.
    for (std::size_t at = 1; at < size; at += chunk)
        parser->parseBytes(data + at, std::min(chunk, size - at),
                           at > 1 && (data[at] == 0xFF) && (data[0] & 2));
    parser->close();
    return 0;
}

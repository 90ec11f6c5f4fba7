/*
 * Parses MPEG audio and ADTS frame headers into a FrameHeader holding sample rate, channels, frame
 * length, samples per frame, the longest frame the stream's settings allow, and a signature of the
 * fields that stay fixed across one stream's frames; reserved or invalid fields give nullopt.
 * id3TagSize measures a leading ID3v2 tag so that parsing can skip it.
 */
#include "FrameHeader.hpp"

#include <algorithm>
#include <array>

namespace media {
namespace {

// kbit/s by [MPEG-1 ? 0 : 1][layer - 1][index]
constexpr std::array<std::array<std::array<std::uint16_t, 15>, 3>, 2> kBitrates{{
    {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}}},
    {{{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}},
}};
constexpr std::array<std::uint32_t, 3> kMpeg1Rates{44100, 48000, 32000};
constexpr std::array<std::uint32_t, 13> kAdtsRates{96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                                   22050, 16000, 12000, 11025, 8000,  7350};
// An AAC raw data block carries at most 6144 bits per channel.
constexpr std::uint32_t kAacMaxBytesPerChannel = 768;
constexpr std::uint32_t kAdtsMaxFrame = 8191;

// Length in bytes, with integer division: MPEG-1 layer 3 at 128000 bit/s and 44100 Hz gives 144 *
// 128000 / 44100 = 417, or 418 with padding; layer 1 counts 4-byte slots.
std::uint32_t mpegFrameLength(int layer, bool mpeg1, std::uint32_t bitrate, std::uint32_t rate,
                              std::uint32_t pad) {
    if (layer == 1) return (12 * bitrate / rate + pad) * 4;
    if (layer == 3 && !mpeg1) return 72 * bitrate / rate + pad;
    return 144 * bitrate / rate + pad;
}

} // namespace

std::optional<FrameHeader> readMpegHeader(const std::uint8_t* b, std::size_t size) {
    if (size < kMpegHeaderSize) return std::nullopt;
    std::uint32_t h =
        (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
    if ((h & 0xFFE00000u) != 0xFFE00000u) return std::nullopt;
    std::uint32_t version = (h >> 19) & 3; // 0: 2.5, 1: reserved, 2: 2, 3: 1
    std::uint32_t layerBits = (h >> 17) & 3;
    std::uint32_t bitrateIndex = (h >> 12) & 15;
    std::uint32_t rateIndex = (h >> 10) & 3;
    // Rejects the reserved version and layer, bitrate indexes 0 (free format) and 15, the reserved
    // rate index and the reserved emphasis value 2.
    if (version == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3 ||
        (h & 3) == 2)
        return std::nullopt;
    // Layer bits 3 mean layer 1 and 1 mean layer 3.
    int layer = 4 - int(layerBits);
    bool mpeg1 = version == 3;
    // MPEG-2 halves the MPEG-1 rate and 2.5 quarters it: rate index 0 gives 44100, 22050 or 11025.
    std::uint32_t rate = kMpeg1Rates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    std::uint32_t bitrate = kBitrates[mpeg1 ? 0 : 1][std::size_t(layer - 1)][bitrateIndex] * 1000u;
    std::uint32_t pad = (h >> 9) & 1;

    FrameHeader f;
    f.kind = FrameKind::Mpeg;
    f.sampleRate = rate;
    // Channel mode 3 is single channel; every other mode carries two.
    f.channels = ((h >> 6) & 3) == 3 ? 1 : 2;
    f.frameLength = mpegFrameLength(layer, mpeg1, bitrate, rate, pad);
    f.framesPerPacket = layer == 1 ? 384 : (layer == 3 && !mpeg1) ? 576 : 1152;
    f.formatID = layer == 1 ? format::MPEGLayer1 : layer == 2 ? format::MPEGLayer2 : format::MPEGLayer3;
    // The highest bitrate index, 14, with padding gives the longest possible frame: MPEG-1 layer 3
    // at 32000 Hz allows 144 * 320000 / 32000 + 1 = 1441 bytes.
    f.upperBound =
        mpegFrameLength(layer, mpeg1, kBitrates[mpeg1 ? 0 : 1][std::size_t(layer - 1)][14] * 1000u, rate, 1);
    // Bitrate, padding and channel bits are left out because they may change between frames of one
    // stream.
    f.signature = h & 0xFFFE0C00u; // sync, version, layer, sample rate
    return f;
}

std::optional<FrameHeader> readAdtsHeader(const std::uint8_t* b, std::size_t size) {
    if (size < kAdtsHeaderSize) return std::nullopt;
    // The mask ignores the MPEG version bit and the protection bit, which may take either value.
    if (b[0] != 0xFF || (b[1] & 0xF6) != 0xF0) return std::nullopt; // sync, layer 00
    // A cleared protection bit means a CRC follows, making the header 9 bytes instead of 7.
    bool crc = (b[1] & 1) == 0;
    std::uint32_t profile = b[2] >> 6;
    std::uint32_t frequencyIndex = (b[2] >> 2) & 15;
    std::uint32_t channelConfig = ((b[2] & 1u) << 2) | (b[3] >> 6);
    std::uint32_t length = ((b[3] & 3u) << 11) | (std::uint32_t(b[4]) << 3) | (b[5] >> 5);
    std::uint32_t blocks = (b[6] & 3u) + 1;
    std::uint32_t headerSize = crc ? 9 : 7;
    // Frequency indexes 13 to 15 are rejected, and the length, which includes the header, must
    // leave room for data.
    if (frequencyIndex >= kAdtsRates.size() || length <= headerSize) return std::nullopt;

    FrameHeader f;
    f.kind = FrameKind::Adts;
    f.frameLength = length;
    f.sampleRate = kAdtsRates[frequencyIndex];
    // Configuration 7 means eight channels; configuration 0 leaves the layout to the stream, so
    // channels stays 0.
    f.channels = channelConfig == 7 ? 8 : channelConfig;
    f.framesPerPacket = 1024 * blocks;
    f.formatID = format::MPEG4AAC;
    std::uint32_t boundChannels = channelConfig == 0 ? 8 : f.channels;
    // Stereo with one block and no CRC allows 768 * 2 + 7 = 1543 bytes; configuration 0 assumes
    // eight channels, 6151 bytes; the 13-bit length field caps any bound at 8191.
    f.upperBound = std::min(kAdtsMaxFrame, kAacMaxBytesPerChannel * boundChannels * blocks + headerSize);
    // ADTS stores the audio object type minus one.
    f.objectType = profile + 1;
    f.frequencyIndex = frequencyIndex;
    f.channelConfig = channelConfig;
    // Keeps the layer, profile and frequency index, which stay fixed within a stream, and leaves
    // out the length and the protection bit.
    f.signature = (std::uint32_t(b[1] & 0xF6) << 16) | (std::uint32_t(b[2] & 0xFC) << 8);
    return f;
}

std::optional<FrameHeader> readFrameHeader(FrameKind kind, const std::uint8_t* bytes, std::size_t size) {
    return kind == FrameKind::Mpeg ? readMpegHeader(bytes, size) : readAdtsHeader(bytes, size);
}

// Returns the whole tag's size, header and optional footer included, or 0 when no valid tag starts
// here: body bytes 00 00 02 01 give 2 * 128 + 1 = 257, so 267 in all.
std::size_t id3TagSize(const std::uint8_t* b, std::size_t size) {
    if (size < 10 || b[0] != 'I' || b[1] != 'D' || b[2] != '3') return 0;
    // Version bytes of 0xFF are not valid in a tag header.
    if (b[3] == 0xFF || b[4] == 0xFF) return 0;
    if ((b[6] | b[7] | b[8] | b[9]) & 0x80) return 0; // sizes are sync-safe
    std::size_t body =
        (std::size_t(b[6]) << 21) | (std::size_t(b[7]) << 14) | (std::size_t(b[8]) << 7) | b[9];
    bool footer = (b[5] & 0x10) != 0;
    return 10 + body + (footer ? 10 : 0);
}

} // namespace media

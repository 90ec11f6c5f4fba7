#pragma once
// Frame headers of MPEG audio and AAC ADTS, read by hand so that every packet the framer hands out
// can be checked against the stream's format before it goes any further.

#include "media/AudioTypes.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace media {

enum class FrameKind { Mpeg, Adts };

struct FrameHeader {
    FrameKind kind = FrameKind::Mpeg;
    std::uint32_t frameLength = 0; // bytes, header included
    std::uint32_t sampleRate = 0;
    std::uint32_t channels = 0; // 0: an ADTS program config element decides
    std::uint32_t framesPerPacket = 0;
    std::uint32_t formatID = 0;
    std::uint32_t upperBound = 0; // the largest frame this stream's format allows
    // Fields that must stay the same from frame to frame of one stream.
    std::uint32_t signature = 0;
    // ADTS: the AAC object type (1 main, 2 LC, ...) and the sampling-frequency index.
    std::uint32_t objectType = 0;
    std::uint32_t frequencyIndex = 0;
    std::uint32_t channelConfig = 0;
};

inline constexpr std::size_t kMpegHeaderSize = 4;
inline constexpr std::size_t kAdtsHeaderSize = 7;

std::optional<FrameHeader> readMpegHeader(const std::uint8_t* bytes, std::size_t size);
std::optional<FrameHeader> readAdtsHeader(const std::uint8_t* bytes, std::size_t size);
std::optional<FrameHeader> readFrameHeader(FrameKind kind, const std::uint8_t* bytes, std::size_t size);

// ID3v2: the whole tag's size when bytes start one (10 header bytes needed), else 0.
std::size_t id3TagSize(const std::uint8_t* bytes, std::size_t size);

} // namespace media

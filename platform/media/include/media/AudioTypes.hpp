#pragma once
// Plain audio descriptions shared by the stream parser, the audio queue and their users. Status
// values are four-character codes (0 is success) so that a failure reads well in a log line.

#include <cstdint>

namespace media {

using Status = std::int32_t;
using FourCC = std::uint32_t;

constexpr FourCC fourCC(const char (&code)[5]) {
    return (FourCC(std::uint8_t(code[0])) << 24) | (FourCC(std::uint8_t(code[1])) << 16) |
           (FourCC(std::uint8_t(code[2])) << 8) | FourCC(std::uint8_t(code[3]));
}

namespace status {
inline constexpr Status Ok = 0;
inline constexpr Status UnsupportedFileType = Status(fourCC("typ?"));
inline constexpr Status UnsupportedDataFormat = Status(fourCC("fmt?"));
inline constexpr Status UnknownProperty = Status(fourCC("pty?"));
inline constexpr Status BadPropertySize = Status(fourCC("!siz"));
inline constexpr Status InvalidFile = Status(fourCC("dta?"));
inline constexpr Status NoDecoder = Status(fourCC("!dec"));
inline constexpr Status InvalidBuffer = Status(fourCC("!buf"));
inline constexpr Status InvalidState = Status(fourCC("!sta"));
inline constexpr Status OutOfMemory = Status(fourCC("!mem"));
inline constexpr Status InvalidParameter = -50;
} // namespace status

// File types a stream parser can be opened with (the hint).
enum class FileType : FourCC {
    MP3 = fourCC("MPG3"),
    WAVE = fourCC("WAVE"),
    AIFC = fourCC("AIFC"),
    AIFF = fourCC("AIFF"),
    M4A = fourCC("m4af"),
    MPEG4 = fourCC("mp4f"),
    CAF = fourCC("caff"),
    AACADTS = fourCC("adts"),
};

namespace format {
inline constexpr FourCC MPEGLayer1 = fourCC(".mp1");
inline constexpr FourCC MPEGLayer2 = fourCC(".mp2");
inline constexpr FourCC MPEGLayer3 = fourCC(".mp3");
inline constexpr FourCC MPEG4AAC = fourCC("aac ");
inline constexpr FourCC MPEG4AAC_HE = fourCC("aach");
inline constexpr FourCC MPEG4AAC_HE_V2 = fourCC("aacp");
inline constexpr FourCC LinearPCM = fourCC("lpcm");
} // namespace format

// The stream's audio description (40 bytes).
struct StreamDescription {
    double sampleRate = 0;
    std::uint32_t formatID = 0;
    std::uint32_t formatFlags = 0;
    std::uint32_t bytesPerPacket = 0;
    std::uint32_t framesPerPacket = 0;
    std::uint32_t bytesPerFrame = 0;
    std::uint32_t channelsPerFrame = 0;
    std::uint32_t bitsPerChannel = 0;
    std::uint32_t reserved = 0;

    bool operator==(const StreamDescription&) const = default;
};

// Where one packet lies in a block of packet bytes.
struct PacketDescription {
    std::int64_t startOffset = 0;
    std::uint32_t variableFramesInPacket = 0;
    std::uint32_t dataByteSize = 0;

    bool operator==(const PacketDescription&) const = default;
};

} // namespace media

#pragma once
// Push parser for compressed audio streams (MP3 and AAC in ADTS). Bytes are fed in any split; the
// parser finds frames (skipping ID3v2 tags and resynchronising after garbage), announces the stream's
// properties and hands out packets with their descriptions. Both callbacks run on the caller's
// thread, inside parseBytes.

#include "media/AudioTypes.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace media {

class AudioStreamParser {
public:
    enum class Property : std::uint32_t {
        ReadyToProducePackets = fourCC("redy"),
        DataFormat = fourCC("dfmt"),
        FormatList = fourCC("flst"),
        DataOffset = fourCC("doff"),
        AudioDataByteCount = fourCC("bcnt"),
        PacketSizeUpperBound = fourCC("pkub"),
        MaximumPacketSize = fourCC("psze"),
        MagicCookieData = fourCC("mgic"),
    };

    // A property became known (or changed).
    using PropertyListener = std::function<void(Property)>;
    // numberBytes bytes at data hold numberPackets packets, each located by its description.
    using PacketsListener =
        std::function<void(const std::uint8_t* data, std::uint32_t numberBytes, std::uint32_t numberPackets,
                           const PacketDescription* descriptions)>;

    // MP3 and AAC ADTS are read; the two are told apart by their frame headers when the hint is the
    // other one. Any other file type fails with status::UnsupportedFileType.
    static std::unique_ptr<AudioStreamParser> open(FileType hint, PropertyListener propertyListener,
                                                   PacketsListener packetsListener, Status* status = nullptr);
    virtual ~AudioStreamParser() = default;

    // discontinuity: the bytes do not follow the previous ones (drop any partial frame).
    virtual Status parseBytes(const std::uint8_t* data, std::size_t size, bool discontinuity = false) = 0;
    // Frees the parser's state; later calls fail. Idempotent.
    virtual Status close() = 0;

    // Property reads fail with status::UnknownProperty until the property is known.
    virtual Status dataFormat(StreamDescription* out) const = 0;
    // Richest format first (HE-AAC v2, HE-AAC, then the base format).
    virtual Status formatList(std::vector<StreamDescription>* out) const = 0;
    virtual Status dataOffset(std::int64_t* out) const = 0;
    virtual Status audioDataByteCount(std::uint64_t* out) const = 0;
    virtual Status packetSizeUpperBound(std::uint32_t* out) const = 0;
    virtual Status maximumPacketSize(std::uint32_t* out) const = 0;
    virtual Status magicCookieData(std::vector<std::uint8_t>* out) const = 0;
    virtual FileType fileType() const = 0;
};

} // namespace media

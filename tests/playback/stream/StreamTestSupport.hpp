/*
 * Helpers the stream player's tests share. It reads fixture files, and it runs the parser over a
 * whole fixture to learn each packet's size and the frames per packet, which gives the tests their
 * expected byte offsets and frame counts. It reads back the 16-bit PCM WAV a sink wrote, and it
 * records the states and failure causes a player announces. A StateRecorder observes only between
 * its construction and its destruction, and its lists grow only while notifications are being
 * delivered.
 */
#pragma once
// Shared pieces of the stream player's tests: fixtures, WAV reading, a state recorder.

#include "media/AudioStreamParser.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/NotificationCenter.hpp"
#include "playback/Vantor.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace streamtest {

using Bytes = std::vector<std::uint8_t>;

// Reads the whole file into memory. A file that cannot be opened yields an empty vector, not an
// error, because a failed stream gives an empty iterator range.
inline Bytes fixture(const std::string& name) {
    std::ifstream in(std::string(SKORA_AUDIO_FIXTURES) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The stream's packets as the parser finds them, and the frames they decode to.
struct FixtureInfo {
    // One entry per packet the parser reported, in stream order.
    std::vector<std::size_t> packetSizes;
    std::uint32_t framesPerPacket = 0;
    // Takes every packet to hold framesPerPacket frames. For example, 100 MP3 packets of 1152
    // frames give 115200.
    std::size_t frames() const { return packetSizes.size() * framesPerPacket; }
    // Bytes of the first n packets.
    std::size_t bytesOf(std::size_t n) const {
        // An n past the packet count is clamped, so bytesOf of a large n is the size of all parsed
        // packets, not the size of the input.
        std::size_t sum = 0;
        for (std::size_t i = 0; i < n && i < packetSizes.size(); ++i)
            sum += packetSizes[i];
        return sum;
    }
};

inline FixtureInfo inspect(const Bytes& bytes) {
    FixtureInfo info;
    // The type hint is always MP3, whatever the bytes are. The callback only appends the size of
    // each packet it is handed.
    auto parser = media::AudioStreamParser::open(
        media::FileType::MP3, {},
        [&](const std::uint8_t*, std::uint32_t, std::uint32_t n, const media::PacketDescription* d) {
            for (std::uint32_t i = 0; i < n; ++i)
                info.packetSizes.push_back(d[i].dataByteSize);
        });
    parser->parseBytes(bytes.data(), bytes.size());
    media::StreamDescription format;
    // The format is read only after every byte has been parsed, so framesPerPacket reflects the
    // frames the parser actually saw.
    parser->dataFormat(&format);
    info.framesPerPacket = format.framesPerPacket;
    return info;
}

struct Wav {
    int channels = 0;
    int sampleRate = 0;
    std::vector<std::int16_t> samples;
    // Samples are interleaved, so frames divide by the channel count. Zero channels marks a file
    // that could not be read.
    std::size_t frames() const { return channels ? samples.size() / std::size_t(channels) : 0; }
    // Root mean square over all samples of all channels: 0 for silence, and at most 32768 for
    // full-scale 16-bit audio.
    double rms() const {
        double sum = 0;
        for (auto s : samples)
            sum += double(s) * s;
        return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
    }
};

inline Wav readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Bytes b(std::istreambuf_iterator<char>(in), {});
    Wav wav;
    // Only the canonical 44-byte header with the data chunk at offset 36 is accepted. A short file
    // or any other layout returns an empty Wav rather than failing.
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 36, "data", 4) != 0)
        return wav;
    // Little-endian reads. The bytes are promoted to int, so the shift by 8 keeps the high byte.
    auto u16 = [&](std::size_t at) { return int(b[at] | (b[at + 1] << 8)); };
    auto u32 = [&](std::size_t at) { return std::uint32_t(u16(at)) | (std::uint32_t(u16(at + 2)) << 16); };
    wav.channels = u16(22);
    wav.sampleRate = int(u32(24));
    // The declared data size is capped at what the file holds, so a size field larger than the
    // file still reads only up to its end.
    std::size_t bytes = std::min<std::size_t>(u32(40), b.size() - 44);
    // An odd trailing byte is ignored.
    for (std::size_t i = 0; i + 1 < bytes; i += 2)
        wav.samples.push_back(std::int16_t(u16(44 + i)));
    return wav;
}

// Every state a player announced, in order, as delivered on the main loop.
class StateRecorder {
public:
    explicit StateRecorder(const Vantor& player) {
        // The callback captures this, so the recorder's address must stay fixed for as long as it
        // is registered.
        token_ = platform::NotificationCenter::defaultCenter().addObserver(
            std::string(Vantor::StatusChangedNotification), &player,
            [this](const platform::Notification& note) {
                // A notification may carry a state, a cause, both or neither, so the two lists
                // grow independently and their indexes do not line up.
                if (auto state = Vantor::stateFromNotification(note)) states.push_back(*state);
                if (auto cause = Vantor::causeFromNotification(note); !cause.empty()) causes.push_back(cause);
            });
    }
    ~StateRecorder() { platform::NotificationCenter::defaultCenter().removeObserver(token_); }
    bool saw(Vantor::State state) const {
        return std::find(states.begin(), states.end(), state) != states.end();
    }
    // The states seen, in order, include the given ones as a subsequence.
    bool sawInOrder(std::vector<Vantor::State> wanted) const {
        // Greedy matching takes each wanted state at its first occurrence after the previous
        // match. Seen states A, B, A, C match A, C and B, C, but not C, B.
        std::size_t next = 0;
        for (Vantor::State s : states)
            if (next < wanted.size() && s == wanted[next]) ++next;
        return next == wanted.size();
    }
    std::string text() const {
        // Used in assertion messages. Every state, including the last, is followed by a comma.
        std::string out;
        for (Vantor::State s : states)
            out += std::string(vantor::toString(s)) + ", ";
        return out;
    }
    std::vector<Vantor::State> states;
    // The failure causes that announcements carried, in order.
    std::vector<std::string> causes;

private:
    platform::NotificationCenter::Token token_ = 0;
};

} // namespace streamtest

#pragma once
// Encodes planar float stereo into self-contained frames: AAC with an ADTS header each, or MP3 frames.
// Each frame can start a stream, so listeners may join between any two.

#include "media/ffmpeg/Handles.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace demo {

enum class AudioFormat { Aac, Mp3 };

class AudioEncoder {
public:
    using Frame = std::vector<std::uint8_t>;

    // Null when the codec has no encoder in this build of libavcodec.
    static std::unique_ptr<AudioEncoder> create(AudioFormat format, int sampleRate, int bitRate);
    static bool available(AudioFormat format);

    int frameSize() const; // samples per channel that encode() takes
    int sampleRate() const;
    // Exactly frameSize() samples per channel; appends the frames that come out (possibly none).
    bool encode(const float* left, const float* right, std::vector<Frame>& out);
    bool flush(std::vector<Frame>& out);

private:
    AudioEncoder() = default;
    bool send(const AVFrame* frame, std::vector<Frame>& out);
    Frame wrap(const AVPacket& packet) const;

    AudioFormat format_ = AudioFormat::Aac;
    media::ffmpeg::CodecContext context_;
    media::ffmpeg::Frame frame_;
    media::ffmpeg::Packet packet_;
};

} // namespace demo

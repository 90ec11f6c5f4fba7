#pragma once
// Converts decoded frames of any layout, rate and sample format into interleaved signed 16-bit
// samples of one output format, the form every audio sink takes. The converter is rebuilt when the
// input changes (a stream that switches rate mid-way). One thread at a time.

#include "media/AudioSink.hpp"

#include <cstdint>
#include <memory>
#include <vector>

struct AVFrame;
struct SwrContext;

namespace media::ffmpeg {

class Resampler {
public:
    explicit Resampler(SinkFormat output);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // The converted samples of frame, scaled by gain (1: as decoded); empty when it cannot convert.
    // The span stays valid until the next call.
    const std::vector<std::int16_t>& convert(const AVFrame& frame, float gain = 1.0f);
    // Forgets buffered input (after a seek or a stop) so that old audio does not leak into new.
    void reset();
    const SinkFormat& output() const { return output_; }

private:
    struct State;
    bool configure(const AVFrame& frame);

    SinkFormat output_;
    std::unique_ptr<State> state_;
    std::vector<std::int16_t> pcm_;
};

} // namespace media::ffmpeg

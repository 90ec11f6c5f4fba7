#pragma once
// The short video of the demo's video page: a few seconds of a drawn picture (the broadcaster's
// colours, a moving play-head and a clock) as VP8 in WebM, made once with libavcodec/libavformat,
// so that a page can play it in full screen. Any thread.

#include <cstdint>
#include <memory>
#include <vector>

namespace demo {

class DemoVideo {
public:
    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

    static constexpr int Width = 320, Height = 180, FramesPerSecond = 15;
    static constexpr double Seconds = 4;

    // The WebM file; null when this libavcodec has no VP8 encoder (logged).
    static Bytes make();
};

} // namespace demo

/*
 * Converts decoded FFmpeg audio frames of any rate, sample format and channel layout into
 * interleaved signed 16-bit PCM at the sink's rate and channel count, with optional gain. One
 * swresample context lives in State and is rebuilt only when a frame's rate, format or effective
 * layout differs from the one it was built for. convert refills one member vector, so the
 * reference it returns stays valid only until the next convert or reset.
 */
#include "media/ffmpeg/Resampler.hpp"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>

namespace media::ffmpeg {

namespace {

struct SwrFree {
    // swr_free takes the pointer's address so it can null it; the local copy is what gets nulled.
    void operator()(SwrContext* s) const { swr_free(&s); }
};

// Owns an AVChannelLayout's allocated parts (custom orders keep a map on the heap).
class ChannelLayout {
public:
    ChannelLayout() = default;
    ~ChannelLayout() { av_channel_layout_uninit(&layout_); }
    ChannelLayout(const ChannelLayout&) = delete;
    ChannelLayout& operator=(const ChannelLayout&) = delete;
    AVChannelLayout* get() { return &layout_; }
    const AVChannelLayout* get() const { return &layout_; }

private:
    AVChannelLayout layout_{};
};

// An unspecified order (raw streams) is read as the default layout for its channel count.
void inputLayout(const AVFrame& frame, ChannelLayout& out) {
    // Clears a layout the caller may be reusing, so any custom map it holds is released before it
    // is overwritten.
    av_channel_layout_uninit(out.get());
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(out.get(), frame.ch_layout.nb_channels);
    else
        av_channel_layout_copy(out.get(), &frame.ch_layout);
}

} // namespace

struct Resampler::State {
    std::unique_ptr<SwrContext, SwrFree> swr;
    int rate = 0;
    int format = -1;
    ChannelLayout layout;
};

Resampler::Resampler(SinkFormat output)
    : output_(output)
    , state_(std::make_unique<State>()) {}

Resampler::~Resampler() = default;

void Resampler::reset() {
    state_->swr.reset();
    // Dropping the context alone makes the next configure rebuild; the sentinel -1 keeps the
    // cached format from matching any frame.
    state_->format = -1;
}

bool Resampler::configure(const AVFrame& frame) {
    ChannelLayout in;
    inputLayout(frame, in);
    if (state_->swr && state_->rate == frame.sample_rate && state_->format == frame.format &&
        av_channel_layout_compare(state_->layout.get(), in.get()) == 0)
        return true;
    state_->swr.reset();
    ChannelLayout out;
    av_channel_layout_default(out.get(), output_.channels);
    SwrContext* raw = nullptr;
    int rc = swr_alloc_set_opts2(&raw, out.get(), AV_SAMPLE_FMT_S16, output_.sampleRate, in.get(),
                                 AVSampleFormat(frame.format), frame.sample_rate, 0, nullptr);
    std::unique_ptr<SwrContext, SwrFree> swr(raw);
    // On failure state_->swr has already been reset, so convert returns an empty buffer and the
    // next frame tries the setup again from scratch.
    if (rc < 0 || swr_init(swr.get()) < 0) return false;
    state_->swr = std::move(swr);
    state_->rate = frame.sample_rate;
    state_->format = frame.format;
    av_channel_layout_uninit(state_->layout.get());
    av_channel_layout_copy(state_->layout.get(), in.get());
    return true;
}

const std::vector<std::int16_t>& Resampler::convert(const AVFrame& frame, float gain) {
    pcm_.clear();
    if (!configure(frame)) return pcm_;
    // An upper bound on output frames for this input plus any samples swresample still buffers
    // from earlier calls.
    int capacity = swr_get_out_samples(state_->swr.get(), frame.nb_samples);
    if (capacity <= 0) return pcm_;
    pcm_.resize(std::size_t(capacity) * std::size_t(output_.channels));
    auto* out = reinterpret_cast<std::uint8_t*>(pcm_.data());
    int frames = swr_convert(state_->swr.get(), &out, capacity,
                             const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples);
    // An error or zero output leaves the buffer empty. For example, 1024 output frames in stereo
    // keep 2048 samples.
    pcm_.resize(frames > 0 ? std::size_t(frames) * std::size_t(output_.channels) : 0);
    if (gain != 1.0f)
        for (auto& sample : pcm_)
            sample = std::int16_t(std::clamp(std::lrint(sample * gain), -32768L, 32767L));
    return pcm_;
}

} // namespace media::ffmpeg

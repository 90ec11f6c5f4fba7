/*
 * Wraps a libavcodec audio encoder that takes fixed-size stereo float blocks and returns encoded
 * frames ready to concatenate into a file or stream. create() picks a sample format the codec
 * supports and opens it. encode() converts each block into the frame's format and sends it.
 * flush() drains what is left. send() collects every packet that comes out, and wrap() adds an
 * ADTS header to each AAC packet.
 */
#include "demo/AudioEncoder.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

namespace demo {

namespace {

const AVCodec* findEncoder(AudioFormat format) {
    return avcodec_find_encoder(format == AudioFormat::Aac ? AV_CODEC_ID_AAC : AV_CODEC_ID_MP3);
}

AVSampleFormat pickSampleFormat(const AVCodec* codec) {
    // Float planar is what the synthesiser makes; 16-bit planar is the usual alternative of MP3 encoders.
    for (AVSampleFormat wanted : {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_S16P, AV_SAMPLE_FMT_S16})
        for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
            if (*f == wanted) return wanted;
    return AV_SAMPLE_FMT_NONE;
}

int adtsFrequencyIndex(int sampleRate) {
    static constexpr int kRates[] = {96000, 88200, 64000, 48000, 44100, 32000,
                                     24000, 22050, 16000, 12000, 11025, 8000};
    for (int i = 0; i < 12; ++i)
        if (kRates[i] == sampleRate) return i;
    // An unlisted rate falls back to index 4, 44100 Hz.
    return 4;
}

std::int16_t toS16(float v) {
    // Out-of-range samples are clipped to [-1, 1] before scaling, so they cannot wrap around.
    return static_cast<std::int16_t>(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
}

} // namespace

bool AudioEncoder::available(AudioFormat format) {
    const AVCodec* codec = findEncoder(format);
    return codec && pickSampleFormat(codec) != AV_SAMPLE_FMT_NONE;
}

std::unique_ptr<AudioEncoder> AudioEncoder::create(AudioFormat format, int sampleRate, int bitRate) {
    // The encoders' statistics on closing would drown the broadcaster's own log.
    static std::once_flag quiet;
    // The log level is process-wide, so it is set only once.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    const AVCodec* codec = findEncoder(format);
    if (!codec) return nullptr;
    AVSampleFormat sampleFormat = pickSampleFormat(codec);
    if (sampleFormat == AV_SAMPLE_FMT_NONE) return nullptr;
    std::unique_ptr<AudioEncoder> encoder(new AudioEncoder());
    encoder->format_ = format;
    encoder->context_ = media::ffmpeg::makeCodecContext(codec);
    encoder->frame_ = media::ffmpeg::makeFrame();
    encoder->packet_ = media::ffmpeg::makePacket();
    AVCodecContext* c = encoder->context_.get();
    // Any failure returns null. The partly built encoder and its handles are released with it.
    if (!c || !encoder->frame_ || !encoder->packet_) return nullptr;
    c->sample_fmt = sampleFormat;
    c->sample_rate = sampleRate;
    c->bit_rate = bitRate;
    c->time_base = AVRational{1, sampleRate};
    av_channel_layout_default(&c->ch_layout, 2);
    if (format == AudioFormat::Aac) c->profile = FF_PROFILE_AAC_LOW;
    if (avcodec_open2(c, codec, nullptr) < 0) return nullptr;
    AVFrame* f = encoder->frame_.get();
    f->format = c->sample_fmt;
    f->sample_rate = sampleRate;
    // A codec reporting no fixed frame size gets 1152 samples per block.
    f->nb_samples = c->frame_size > 0 ? c->frame_size : 1152;
    if (av_channel_layout_copy(&f->ch_layout, &c->ch_layout) < 0 || av_frame_get_buffer(f, 0) < 0)
        return nullptr;
    return encoder;
}

int AudioEncoder::frameSize() const {
    return frame_->nb_samples;
}
int AudioEncoder::sampleRate() const {
    return context_->sample_rate;
}

bool AudioEncoder::encode(const float* left, const float* right, std::vector<Frame>& out) {
    // The encoder may still hold a reference to the last buffer. This gives the frame a writable
    // buffer before it is overwritten.
    if (av_frame_make_writable(frame_.get()) < 0) return false;
    int n = frame_->nb_samples;
    switch (context_->sample_fmt) {
    case AV_SAMPLE_FMT_FLTP:
        std::memcpy(frame_->data[0], left, sizeof(float) * static_cast<size_t>(n));
        std::memcpy(frame_->data[1], right, sizeof(float) * static_cast<size_t>(n));
        break;
    case AV_SAMPLE_FMT_S16P:
        for (int i = 0; i < n; ++i) {
            reinterpret_cast<std::int16_t*>(frame_->data[0])[i] = toS16(left[i]);
            reinterpret_cast<std::int16_t*>(frame_->data[1])[i] = toS16(right[i]);
        }
        break;
    // The remaining case is interleaved 16-bit, left and right samples alternating in one plane.
    default:
        for (int i = 0; i < n; ++i) {
            reinterpret_cast<std::int16_t*>(frame_->data[0])[2 * i] = toS16(left[i]);
            reinterpret_cast<std::int16_t*>(frame_->data[0])[2 * i + 1] = toS16(right[i]);
        }
        break;
    }
    return send(frame_.get(), out);
}

bool AudioEncoder::flush(std::vector<Frame>& out) {
    // A null frame switches the encoder to draining, and the rest of its packets come out.
    return send(nullptr, out);
}

bool AudioEncoder::send(const AVFrame* frame, std::vector<Frame>& out) {
    if (avcodec_send_frame(context_.get(), frame) < 0) return false;
    for (;;) {
        int result = avcodec_receive_packet(context_.get(), packet_.get());
        // EAGAIN means more input is needed, and EOF means draining is complete. Neither is an
        // error.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) return false;
        media::ffmpeg::PacketRef ref(packet_.get());
        if (packet_->size > 0) out.push_back(wrap(*packet_));
    }
}

AudioEncoder::Frame AudioEncoder::wrap(const AVPacket& packet) const {
    auto size = static_cast<size_t>(packet.size);
    if (format_ == AudioFormat::Mp3) return Frame(packet.data, packet.data + size);
    // ADTS: MPEG-4, no CRC, AAC LC, the stream's rate, two channels, frame length incl. the header.
    size_t length = size + 7;
    int rate = adtsFrequencyIndex(context_->sample_rate);
    const std::uint8_t header[7] = {
        0xFF,
        0xF1,
        static_cast<std::uint8_t>((1 << 6) | (rate << 2) | (2 >> 2)),
        static_cast<std::uint8_t>(((2 & 3) << 6) | ((length >> 11) & 0x3)),
        static_cast<std::uint8_t>((length >> 3) & 0xFF),
        static_cast<std::uint8_t>(((length & 7) << 5) | 0x1F),
        0xFC,
    };
    Frame frame(header, header + sizeof header);
    frame.insert(frame.end(), packet.data, packet.data + size);
    return frame;
}

} // namespace demo

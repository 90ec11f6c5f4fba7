/*
 * Decodes an ADTS or MP3 byte buffer with libavcodec and measures what came out. The parser cuts
 * the bytes into codec packets, the decoder turns each packet into frames, and accumulate adds
 * every frame's duration and squared samples to running totals. decodeAudio turns those totals
 * into an RMS level at the end. A missing decoder or a failed setup returns an all-zero result.
 */
#include "AudioDecoding.hpp"

#include "media/ffmpeg/Handles.hpp"

#include <cmath>

namespace {

void accumulate(const AVFrame& frame, DecodedAudio& out, double& sumSquares, long& samples) {
    int channels = frame.ch_layout.nb_channels;
    out.sampleRate = frame.sample_rate;
    out.channels = channels;
    // Duration adds up frame by frame: an MP3 frame of 1152 samples at 44100 Hz adds about 0.026
    // seconds. Sample rate and channel count are overwritten on every frame, so the last frame's
    // values remain.
    out.seconds += static_cast<double>(frame.nb_samples) / frame.sample_rate;
    // Planar formats keep each channel in its own plane. Interleaved ones put sample i of channel
    // c at i * channels + c. 16-bit samples are divided by 32768 so that full scale is 1.0.
    // Samples in any other format count as zero but still add to samples.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frame.nb_samples; ++i) {
            double v = 0;
            switch (frame.format) {
            case AV_SAMPLE_FMT_FLTP:
                v = reinterpret_cast<const float*>(frame.extended_data[c])[i];
                break;
            case AV_SAMPLE_FMT_S16P:
                v = reinterpret_cast<const int16_t*>(frame.extended_data[c])[i] / 32768.0;
                break;
            case AV_SAMPLE_FMT_S16:
                v = reinterpret_cast<const int16_t*>(frame.data[0])[i * channels + c] / 32768.0;
                break;
            case AV_SAMPLE_FMT_FLT:
                v = reinterpret_cast<const float*>(frame.data[0])[i * channels + c];
                break;
            default:
                break;
            }
            sumSquares += v * v;
            ++samples;
        }
    ++out.frames;
}

} // namespace

DecodedAudio decodeAudio(const std::string& bytes, EncodedFormat format) {
    DecodedAudio out;
    AVCodecID id = format == EncodedFormat::Adts ? AV_CODEC_ID_AAC : AV_CODEC_ID_MP3;
    const AVCodec* codec = avcodec_find_decoder(id);
    if (!codec) return out;
    auto parser = media::ffmpeg::makeParser(id);
    auto context = media::ffmpeg::makeCodecContext(codec);
    auto packet = media::ffmpeg::makePacket();
    auto frame = media::ffmpeg::makeFrame();
    double sumSquares = 0;
    long samples = 0;
    if (parser && context && packet && frame && avcodec_open2(context.get(), codec, nullptr) >= 0) {
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        size_t left = bytes.size();
        // A null-sized final call flushes the parser's last frame. Reads stop at any byte, so that frame
        // may be cut short: it is decoded if it can be, but not counted as an error.
        for (bool more = true; more;) {
            // The pass that finds no bytes left feeds the parser an empty input and is the last
            // pass.
            more = left > 0;
            const bool flushing = !more;
            uint8_t* chunk = nullptr;
            int chunkSize = 0;
            int used = av_parser_parse2(parser.get(), context.get(), &chunk, &chunkSize, data,
                                        static_cast<int>(left), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (used < 0) break;
            data += used;
            left -= static_cast<size_t>(used);
            // No packet is complete yet, so the parser needs more bytes.
            if (chunkSize == 0) continue;
            packet->data = chunk;
            packet->size = chunkSize;
            if (avcodec_send_packet(context.get(), packet.get()) < 0) {
                if (!flushing) ++out.errors;
                continue;
            }
            while (avcodec_receive_frame(context.get(), frame.get()) == 0) {
                media::ffmpeg::FrameRef ref(frame.get());
                accumulate(*frame, out, sumSquares, samples);
            }
        }
    }
    // RMS over every sample of every channel; when nothing was decoded it stays 0.
    if (samples > 0) out.rms = std::sqrt(sumSquares / static_cast<double>(samples));
    return out;
}

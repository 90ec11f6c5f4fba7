/*
 * Encodes interleaved float capture as AAC and hands each packet to an EncodedFile opened with the
 * "ipod" muxer. open() builds the encoder and opens the file, write() appends samples to pending_
 * and encodes every whole encoder frame, and finish() encodes the remainder as a shorter last
 * frame, finishes the file and then always calls abandon() to release the encoder. The encoder
 * context, pending_ and nextPts_ carry over between these calls, so write() and finish() need a
 * successful open() first.
 */
#include "AacFileWriter.hpp"

#include "media/ffmpeg/Error.hpp"

#include <algorithm>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace media {

bool AacFileWriter::open(const std::string& path, int sampleRate, int channels, int bitRate,
                         std::string& error) {
    // Drops any earlier encoder and file first, so reopening a writer cannot carry a previous
    // recording's state into the new one.
    abandon();
    channels_ = channels;
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    codec_ = ffmpeg::makeCodecContext(aac);
    if (!codec_) {
        error = "no AAC encoder";
        return false;
    }
    codec_->sample_rate = sampleRate;
    codec_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&codec_->ch_layout, channels);
    codec_->bit_rate = bitRate;
    // A time base of one sample makes pts a count of frames: the third 1024-frame block starts at
    // pts 2048.
    codec_->time_base = AVRational{1, sampleRate};
    // MPEG-4 keeps the decoder's set-up in the file header, not in every packet.
    codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int rc = avcodec_open2(codec_.get(), aac, nullptr); rc < 0) {
        error = "AAC encoder: " + ffmpeg::errorText(rc);
        return false;
    }
    // Leftover samples from an earlier recording must not lead into this one, and its timestamps
    // restart at zero.
    pending_.clear();
    nextPts_ = 0;
    // The "ipod" muxer writes MPEG-4 audio files with the brand that .m4a readers expect.
    return file_.open(path, "ipod", *codec_, error);
}

bool AacFileWriter::write(const float* samples, std::size_t frames, std::string& error) {
    if (!file_.isOpen()) {
        error = "no file open";
        return false;
    }
    // frames counts sample frames, not floats: 10 stereo frames append 20 values.
    pending_.insert(pending_.end(), samples, samples + frames * std::size_t(channels_));
    return encodeBuffered(false, error);
}

bool AacFileWriter::encodeBuffered(bool flush, std::string& error) {
    // frame_size is fixed by the encoder once it is open.
    const std::size_t frameSize = std::size_t(codec_->frame_size);
    const std::size_t available = pending_.size() / std::size_t(channels_);
    std::size_t used = 0;
    // The encoder takes whole frames; the last one of a recording may be shorter.
    while (available - used >= frameSize || (flush && available > used)) {
        // With 2500 frames pending and a frame size of 1024, two full frames are sent and 452
        // wait; with flush set, a third frame of 452 is sent as well.
        const std::size_t n = std::min(frameSize, available - used);
        // The previous buffer may still be referenced by the encoder, so it is released and a
        // fresh one is allocated rather than overwritten.
        av_frame_unref(frame_.get());
        frame_->nb_samples = int(n);
        frame_->format = codec_->sample_fmt;
        frame_->sample_rate = codec_->sample_rate;
        av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout);
        int rc = av_frame_get_buffer(frame_.get(), 0);
        if (rc < 0) {
            error = "AAC frame: " + ffmpeg::errorText(rc);
            return false;
        }
        // Interleaved capture to the encoder's planes.
        const float* source = pending_.data() + used * std::size_t(channels_);
        for (int c = 0; c < channels_; ++c) {
            // Planar float keeps each channel in its own plane, so sample i of channel c comes
            // from source[i * channels + c].
            auto* plane = reinterpret_cast<float*>(frame_->extended_data[c]);
            for (std::size_t i = 0; i < n; ++i)
                plane[i] = source[i * std::size_t(channels_) + std::size_t(c)];
        }
        frame_->pts = nextPts_;
        nextPts_ += std::int64_t(n);
        used += n;
        rc = avcodec_send_frame(codec_.get(), frame_.get());
        if (rc < 0) {
            error = "AAC encoder: " + ffmpeg::errorText(rc);
            return false;
        }
        // Packets are collected after every frame so that the encoder's output never piles up
        // between sends.
        if (!file_.writePackets(*codec_, error)) return false;
    }
    // Only consumed samples are erased; without flush, fewer than one frame's worth remain for the
    // next write().
    pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(used * std::size_t(channels_)));
    return true;
}

bool AacFileWriter::finish(std::string& error) {
    if (!file_.isOpen()) {
        error = "no file open";
        return false;
    }
    // Short-circuits: if the last frames fail to encode, the file is not finished.
    const bool ok = encodeBuffered(true, error) && file_.finish(*codec_, error);
    // Runs on success and failure alike, so the encoder is always released and a failed file is
    // dropped.
    abandon();
    return ok;
}

void AacFileWriter::abandon() {
    file_.abandon();
    codec_.reset();
}

} // namespace media

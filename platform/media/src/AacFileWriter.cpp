#include "AacFileWriter.hpp"

#include "media/ffmpeg/Error.hpp"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace media {
namespace {

// Flushes the written file to the disk, so that the rename never exposes a file whose bytes a power
// cut could still lose.
bool syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

AacFileWriter::~AacFileWriter() {
    abandon();
}

std::string AacFileWriter::temporaryPath(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + ".part";
}

bool AacFileWriter::open(const std::string& path, int sampleRate, int channels, int bitRate,
                         std::string& error) {
    abandon();
    path_ = path;
    temporary_ = temporaryPath(path);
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
    codec_->time_base = AVRational{1, sampleRate};
    // MPEG-4 keeps the decoder's set-up in the file header, not in every packet.
    codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(codec_.get(), aac, nullptr);
    if (rc < 0) {
        error = "AAC encoder: " + ffmpeg::errorText(rc);
        return false;
    }
    // The "ipod" muxer writes MPEG-4 audio files with the brand that .m4a readers expect.
    rc = avformat_alloc_output_context2(&format_, nullptr, "ipod", nullptr);
    if (rc < 0 || !format_) {
        error = "MPEG-4 muxer: " + ffmpeg::errorText(rc);
        return false;
    }
    stream_ = avformat_new_stream(format_, nullptr);
    if (!stream_ || avcodec_parameters_from_context(stream_->codecpar, codec_.get()) < 0) {
        error = "MPEG-4 muxer: no stream";
        return false;
    }
    stream_->time_base = codec_->time_base;
    // "file:" keeps a path with a colon from naming another protocol.
    rc = avio_open(&format_->pb, ("file:" + temporary_).c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        error = temporary_ + ": " + ffmpeg::errorText(rc);
        return false;
    }
    rc = avformat_write_header(format_, nullptr);
    if (rc < 0) {
        error = "MPEG-4 header: " + ffmpeg::errorText(rc);
        abandon();
        return false;
    }
    headerWritten_ = true;
    frame_ = ffmpeg::makeFrame();
    packet_ = ffmpeg::makePacket();
    pending_.clear();
    nextPts_ = 0;
    return true;
}

bool AacFileWriter::write(const float* samples, std::size_t frames, std::string& error) {
    if (!headerWritten_) {
        error = "no file open";
        return false;
    }
    pending_.insert(pending_.end(), samples, samples + frames * std::size_t(channels_));
    return encodeBuffered(false, error);
}

bool AacFileWriter::encodeBuffered(bool flush, std::string& error) {
    const std::size_t frameSize = std::size_t(codec_->frame_size);
    std::size_t used = 0;
    const std::size_t available = pending_.size() / std::size_t(channels_);
    while (available - used >= frameSize || (flush && available > used)) {
        const std::size_t n = std::min(frameSize, available - used);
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
        if (!drainPackets(error)) return false;
    }
    pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(used * std::size_t(channels_)));
    return true;
}

bool AacFileWriter::drainPackets(std::string& error) {
    for (;;) {
        int rc = avcodec_receive_packet(codec_.get(), packet_.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) {
            error = "AAC encoder: " + ffmpeg::errorText(rc);
            return false;
        }
        av_packet_rescale_ts(packet_.get(), codec_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        rc = av_interleaved_write_frame(format_, packet_.get()); // takes the packet's reference
        if (rc < 0) {
            error = "MPEG-4 write: " + ffmpeg::errorText(rc);
            return false;
        }
    }
}

bool AacFileWriter::finish(std::string& error) {
    if (!headerWritten_) {
        error = "no file open";
        return false;
    }
    if (!encodeBuffered(true, error)) return false;
    int rc = avcodec_send_frame(codec_.get(), nullptr);
    if (rc < 0 && rc != AVERROR_EOF) {
        error = "AAC encoder: " + ffmpeg::errorText(rc);
        return false;
    }
    if (!drainPackets(error)) return false;
    rc = av_write_trailer(format_);
    if (rc < 0) {
        error = "MPEG-4 index: " + ffmpeg::errorText(rc);
        return false;
    }
    rc = avio_closep(&format_->pb);
    headerWritten_ = false;
    if (rc < 0 || !syncFile(temporary_) || std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        error = path_ + ": cannot be written";
        abandon();
        return false;
    }
    avformat_free_context(format_);
    format_ = nullptr;
    codec_.reset();
    temporary_.clear();
    return true;
}

void AacFileWriter::abandon() {
    if (format_) {
        if (format_->pb) avio_closep(&format_->pb);
        avformat_free_context(format_);
        format_ = nullptr;
    }
    headerWritten_ = false;
    codec_.reset();
    if (!temporary_.empty()) std::remove(temporary_.c_str());
    temporary_.clear();
}

} // namespace media

/*
 * Keeps EncodedFile's part file from creation to commit. open builds a one-stream muxer from the
 * encoder's parameters and writes the header to the part file; writePackets moves ready packets
 * from the encoder into the muxer; finish flushes the encoder, writes the trailer, closes, syncs
 * and renames; abandon frees the muxer and deletes the part. Calls go open, then writePackets any
 * number of times, then finish or abandon.
 */
#include "EncodedFile.hpp"

#include "media/ffmpeg/Error.hpp"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace media {
namespace {

// Synced first, so that the rename never exposes a file whose bytes a power cut could still lose.
bool commit(const std::string& part, const std::string& path) {
    // The file is opened again only to fsync it, because the muxer's handle has already been
    // closed by avio_closep.
    const int fd = ::open(part.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced && std::rename(part.c_str(), path.c_str()) == 0;
}

} // namespace

EncodedFile::~EncodedFile() {
    abandon();
}

// "/a/b.mp4" gives "/a/.b.mp4.part", and "b.mp4" gives ".b.mp4.part", so the part file stays in
// the target's directory.
std::string EncodedFile::partPathFor(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return "." + path + ".part";
    return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".part";
}

bool EncodedFile::open(const std::string& path, const char* container, const AVCodecContext& encoder,
                       std::string& error) {
    // Opening again drops any earlier file and deletes its part file.
    abandon();
    ffmpeg::quietLibraryLog();
    path_ = path;
    part_ = partPathFor(path);
    int rc = avformat_alloc_output_context2(&format_, nullptr, container, nullptr);
    if (rc < 0 || !format_) {
        error = std::string(container) + " muxer: " + ffmpeg::errorText(rc);
        return false;
    }
    stream_ = avformat_new_stream(format_, nullptr);
    if (!stream_ || avcodec_parameters_from_context(stream_->codecpar, &encoder) < 0) {
        error = std::string(container) + " muxer: no stream";
        abandon();
        return false;
    }
    // This time base is a request; the muxer may replace it when writing the header, which is why
    // writePackets rescales to stream_->time_base.
    stream_->time_base = encoder.time_base;
    // The muxer reads the file's kind from the name it will have, not from the part file's.
    format_->url = av_strdup(path.c_str());
    // "file:" keeps a path with a colon from naming another protocol.
    rc = avio_open(&format_->pb, ("file:" + part_).c_str(), AVIO_FLAG_WRITE);
    if (rc >= 0) rc = avformat_write_header(format_, nullptr);
    if (rc < 0) {
        error = part_ + ": " + ffmpeg::errorText(rc);
        abandon();
        return false;
    }
    return true;
}

bool EncodedFile::writePackets(AVCodecContext& encoder, std::string& error) {
    for (;;) {
        int rc = avcodec_receive_packet(&encoder, packet_.get());
        // EAGAIN means the encoder wants more input and EOF that a flush is complete; either ends
        // this drain successfully.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) {
            error = "encoder: " + ffmpeg::errorText(rc);
            return false;
        }
        // With an encoder base of 1/25 and a stream base of 1/12800, pts 50 becomes 25600.
        av_packet_rescale_ts(packet_.get(), encoder.time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        rc = av_interleaved_write_frame(format_, packet_.get()); // takes the packet's reference
        if (rc < 0) {
            error = path_ + ": " + ffmpeg::errorText(rc);
            return false;
        }
    }
}

bool EncodedFile::finish(AVCodecContext& encoder, std::string& error) {
    if (!format_) {
        error = "no file open";
        return false;
    }
    int rc = avcodec_send_frame(&encoder, nullptr);
    // EOF is tolerated because the encoder may already have been flushed.
    if (rc < 0 && rc != AVERROR_EOF) {
        error = "encoder: " + ffmpeg::errorText(rc);
    } else if (writePackets(encoder, error)) {
        rc = av_write_trailer(format_);
        if (rc >= 0) rc = avio_closep(&format_->pb);
        // part_ is cleared after a commit so that abandon frees the muxer without removing a part
        // file that has been renamed away.
        if (rc >= 0 && commit(part_, path_)) {
            part_.clear();
            abandon();
            return true;
        }
        error = path_ + ": cannot be written";
    }
    abandon();
    return false;
}

void EncodedFile::abandon() {
    if (format_) {
        if (format_->pb) avio_closep(&format_->pb);
        avformat_free_context(format_);
        format_ = nullptr;
    }
    stream_ = nullptr;
    // The part file is removed even when format_ is null, as after an open that failed midway.
    if (!part_.empty()) std::remove(part_.c_str());
    part_.clear();
}

} // namespace media

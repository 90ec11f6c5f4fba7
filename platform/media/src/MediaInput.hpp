#pragma once
// The opened side of an on-demand item: the container read through FFmpeg's own I/O with the
// player's rules (allowed protocols and containers, TLS verification, time-outs, interruption) and
// the decoder of its audio stream. Used by the player's thread only.

#include "media/MediaPlayer.hpp"
#include "media/ffmpeg/Handles.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace media {

class MediaInput {
public:
    // What FFmpeg is asked to open for an accepted address (http and https only); nothing for an
    // address the player refuses. Local files never come from an address: see openFile.
    static std::optional<std::string> inputUrlFor(std::string_view address);

    // Opens the container and the decoder; nullptr with error set on failure. interrupt is polled
    // by every blocking network call.
    static std::unique_ptr<MediaInput> open(std::string_view address, const MediaPlayer::Options& options,
                                            const AVIOInterruptCB& interrupt, std::string& error);
    // The same for a regular file at an absolute path, which the caller has vouched for.
    static std::unique_ptr<MediaInput> openFile(const std::string& path, const MediaPlayer::Options& options,
                                                const AVIOInterruptCB& interrupt, std::string& error);

    AVFormatContext* format() const { return format_.get(); }
    AVCodecContext* decoder() const { return decoder_.get(); }
    int streamIndex() const { return streamIndex_; }
    // Seconds of a timestamp of the audio stream.
    double seconds(std::int64_t timestamp) const;
    std::int64_t timestamp(double seconds) const;
    std::optional<double> duration() const;
    // The reader stopped at an error rather than at the end of the data (a body cut short).
    bool readFailed() const;

private:
    MediaInput() = default;
    static std::unique_ptr<MediaInput> openUrl(const std::string& url, const char* protocols,
                                               const MediaPlayer::Options& options,
                                               const AVIOInterruptCB& interrupt, std::string& error);
    ffmpeg::Input format_;
    ffmpeg::CodecContext decoder_;
    int streamIndex_ = -1;
};

} // namespace media

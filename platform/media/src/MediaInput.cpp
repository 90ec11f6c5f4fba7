#include "MediaInput.hpp"

#include "media/ffmpeg/Dictionary.hpp"
#include "media/ffmpeg/Error.hpp"
#include "platform/Url.hpp"

#include <cmath>
#include <mutex>
#include <sys/stat.h>

extern "C" {
#include <libavutil/log.h>
}

namespace media {

namespace {

// Protocols FFmpeg may use for one item, including those that http and https open beneath them.
// Everything else (file:, data:, concat:, pipe:, devices, other servers' protocols) is refused, so
// that neither an address nor a redirect can reach a local file.
constexpr const char* kWebProtocols = "http,https,tcp,tls";
constexpr const char* kFileProtocols = "file";
// Containers an episode comes in. Playlist and concatenating demuxers are left out: they open
// further addresses named inside the file.
constexpr const char* kContainers = "mp3,aac,mov,mp4,m4a,3gp,3g2,mj2,ogg,wav,flac";
// Enough to find the audio stream of a plain audio file without reading far into it.
constexpr long long kProbeBytes = 256 * 1024;
constexpr long long kMicroseconds = 1000000;

} // namespace

std::optional<std::string> MediaInput::inputUrlFor(std::string_view address) {
    auto url = platform::Url::parse(address);
    if (!url || url->host.empty() || (url->scheme != "http" && url->scheme != "https")) return std::nullopt;
    return url->toString();
}

std::unique_ptr<MediaInput> MediaInput::open(std::string_view address, const MediaPlayer::Options& options,
                                             const AVIOInterruptCB& interrupt, std::string& error) {
    auto url = inputUrlFor(address);
    if (!url) {
        error = "refused address (only http and https are played)";
        return nullptr;
    }
    return openUrl(*url, kWebProtocols, options, interrupt, error);
}

std::unique_ptr<MediaInput> MediaInput::openFile(const std::string& path, const MediaPlayer::Options& options,
                                                 const AVIOInterruptCB& interrupt, std::string& error) {
    // Devices and pipes are no episodes: reading one could block or never end.
    struct stat info {};
    if (path.empty() || path.front() != '/' || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "no such file";
        return nullptr;
    }
    return openUrl("file:" + path, kFileProtocols, options, interrupt, error);
}

std::unique_ptr<MediaInput> MediaInput::openUrl(const std::string& url, const char* protocols,
                                                const MediaPlayer::Options& options,
                                                const AVIOInterruptCB& interrupt, std::string& error) {
    ffmpeg::quietLibraryLog();
    std::unique_ptr<MediaInput> input(new MediaInput());
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        error = "out of memory";
        return nullptr;
    }
    raw->interrupt_callback = interrupt;
    raw->probesize = kProbeBytes;
    ffmpeg::Dictionary settings;
    settings.set("protocol_whitelist", protocols);
    settings.set("format_whitelist", kContainers);
    const auto timeout = static_cast<long long>(std::llround(options.ioTimeout * kMicroseconds));
    settings.set("rw_timeout", timeout);
    settings.set("tls_verify", 1);
    if (!options.caFile.empty()) settings.set("ca_file", options.caFile);
    settings.set("user_agent", options.userAgent);
    int rc = avformat_open_input(&raw, url.c_str(), nullptr, settings.out());
    if (rc < 0) { // avformat_open_input frees the context on failure
        error = "cannot open: " + ffmpeg::errorText(rc);
        return nullptr;
    }
    input->format_.reset(raw);
    AVFormatContext* format = input->format_.get();
    if ((rc = avformat_find_stream_info(format, nullptr)) < 0) {
        error = "cannot read the stream: " + ffmpeg::errorText(rc);
        return nullptr;
    }
    const AVCodec* codec = nullptr;
    input->streamIndex_ = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (input->streamIndex_ < 0 || !codec) {
        error = "no audio in the file";
        return nullptr;
    }
    input->decoder_ = ffmpeg::makeCodecContext(codec);
    AVStream* stream = format->streams[input->streamIndex_];
    if (!input->decoder_ || avcodec_parameters_to_context(input->decoder_.get(), stream->codecpar) < 0 ||
        (rc = avcodec_open2(input->decoder_.get(), codec, nullptr)) < 0) {
        error = "cannot decode the audio: " + ffmpeg::errorText(rc);
        return nullptr;
    }
    return input;
}

double MediaInput::seconds(std::int64_t timestamp) const {
    return double(timestamp) * av_q2d(format_->streams[streamIndex_]->time_base);
}

std::int64_t MediaInput::timestamp(double seconds) const {
    return std::llround(seconds / av_q2d(format_->streams[streamIndex_]->time_base));
}

std::optional<double> MediaInput::duration() const {
    if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
        return double(format_->duration) / AV_TIME_BASE;
    const AVStream* stream = format_->streams[streamIndex_];
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) return seconds(stream->duration);
    return std::nullopt;
}

bool MediaInput::readFailed() const {
    return format_->pb && format_->pb->error < 0 && format_->pb->error != AVERROR_EOF;
}

} // namespace media

// The stream player's request and reading, on the stream thread: the GET with its User-Agent, the
// read stream's events, the file-type hint and the end of the stream.
#include "media/AudioQueue.hpp"
#include "media/AudioStreamParser.hpp"
#include "net/ReadStream.hpp"
#include "platform/DeviceInfo.hpp"
#include "platform/Log.hpp"
#include "platform/Settings.hpp"
#include "playback/Vantor.hpp"
#include "playback/VantorLock.hpp"
#include "playback/VantorStreamLoop.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>

namespace {

using State = vantor::State;
using StopReason = vantor::StopReason;
using ErrorCode = vantor::ErrorCode;

constexpr const char* kDefaultClientTag = "GqiWvlu";

// Content-Length as announced; 0 when absent, malformed or out of range.
std::int64_t parseContentLength(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0) return 0;
    return value;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The extension of the address's path alone (without query), as written.
std::string pathExtensionOf(const platform::Url& url) {
    std::string_view path = url.path;
    auto slash = path.rfind('/');
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    auto dot = path.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return std::string(path.substr(dot + 1));
}

// What failed, in words a listener's line can show, and the library's own words for the log.
struct Cause {
    std::string brief;
    std::string detail;
};

Cause causeOf(const net::ReadStream& stream) {
    using Failure = net::ReadStream::Failure;
    std::string detail = stream.errorText();
    switch (stream.failure()) {
    case Failure::Connect:
        return {"could not connect", detail};
    case Failure::Tls:
        return {"TLS failed", detail};
    case Failure::HttpStatus:
        return {"the server answered HTTP status " + std::to_string(stream.statusCode()), {}};
    case Failure::Timeout:
        return {"timed out", detail};
    case Failure::TooManyRedirects:
        return {"too many redirects", detail};
    case Failure::None:
    case Failure::Transfer:
        break;
    }
    return {"reading the stream failed", detail};
}

// A parser that gives up before any packet has judged the bytes: they are no audio it reads, or no
// decoder is there for them. Other statuses are told by the error code and the status alone.
std::optional<std::string> causeOfParseStatus(media::Status status) {
    if (status == media::status::InvalidFile || status == media::status::UnsupportedFileType)
        return "the stream is not audio";
    if (status == media::status::NoDecoder) return "no decoder for the stream's audio";
    return std::nullopt;
}

} // namespace

media::FileType Vantor::hintForFileExtension(std::string_view extension) {
    if (extension == "mp3") return media::FileType::MP3;
    if (extension == "wav") return media::FileType::WAVE;
    if (extension == "aifc") return media::FileType::AIFC;
    if (extension == "aiff") return media::FileType::AIFF;
    if (extension == "m4a") return media::FileType::M4A;
    if (extension == "mp4") return media::FileType::MPEG4;
    if (extension == "caf") return media::FileType::CAF;
    return media::FileType::AACADTS;
}

std::string Vantor::userAgentFor(std::string_view clientTag, std::string_view model, std::string_view name) {
    // A line break in a header value would end the header: control characters never reach it.
    auto clean = [](std::string_view text) {
        std::string out;
        for (char c : text) {
            auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x20 && byte != 0x7f) out += c;
        }
        return out;
    };
    return clean(clientTag) + "/iOS-" + clean(model) + "-" + clean(name);
}

bool Vantor::openReadStreamLocked() {
    auto stream = net::ReadStream::create(address_);
    if (!stream) {
        presentAlertWithTitle("File Error", "Unable to configure network read stream.");
        return false;
    }
    std::string tag = platform::Settings::shared().get(platform::setting::ClientTag);
    if (tag.empty()) tag = kDefaultClientTag;
    std::string agent = userAgentFor(tag, platform::deviceModel(), streamName_);
    platform::log("Streaming with UA: " + agent);
    stream->setHeader("User-Agent", agent);
    if (!stream->setAutoRedirect(true)) {
        presentAlertWithTitle("File Error", "Unable to configure network read stream.");
        return false;
    }
    setStateLocked(State::WaitingForData);
    VantorStreamLoop* loop = loop_.get();
    stream->setClient(
        [this](net::ReadStream* s, net::ReadStream::Event e) { handleReadFromStream(s, int(e)); },
        [loop](std::function<void()> task) { loop->post(std::move(task)); });
    if (!stream->open()) {
        presentAlertWithTitle("File Error", "Unable to configure network read stream.");
        return false;
    }
    stream_ = std::move(stream);
    loop_->setSources(1);
    return true;
}

void Vantor::handleReadFromStream(net::ReadStream* stream, int eventType) {
    media::AudioStreamParser* parser = nullptr;
    std::array<std::uint8_t, kReadChunk> bytes{};
    long length = 0;
    auto event = net::ReadStream::Event(eventType);
    if (event == net::ReadStream::Event::EndEncountered) {
        // Not under the lock: handing over the last buffer may wait for the queue.
        {
            Lock lock(*this);
            if (!stream || stream != stream_.get()) return;
        }
        handleEndOfStream();
        return;
    }
    {
        Lock lock(*this);
        if (!stream || stream != stream_.get()) return;
        if (event == net::ReadStream::Event::ErrorOccurred) {
            auto [brief, detail] = causeOf(*stream);
            failWithCauseLocked(ErrorCode::AudioDataNotFound, std::move(brief), detail);
            return;
        }
        if (!httpHeaders_) readHeadersLocked(*stream);
        if (!audioFileStream_ && !openParserLocked()) return;
        if (isFinishingLocked() || !stream->hasBytesAvailable()) return;
        length = stream->read(bytes.data(), bytes.size());
        if (length < 0) {
            auto [brief, detail] = causeOf(*stream);
            failWithCauseLocked(ErrorCode::AudioDataNotFound, std::move(brief), detail);
            return;
        }
        if (length == 0) return;
        bytesReceived_ += std::uint64_t(length);
        parser = audioFileStream_.get();
    }
    // The parser is only closed by this thread's cleanup, so it outlives the call without the lock.
    media::Status status = parser->parseBytes(bytes.data(), std::size_t(length), discontinuous_);
    if (status) {
        Lock lock(*this);
        err_ = status;
        if (auto cause = causeOfParseStatus(status); cause && state_ == State::WaitingForData)
            failWithCauseLocked(ErrorCode::FileStreamParseBytesFailed, std::move(*cause),
                                std::to_string(bytesReceived_) +
                                    " bytes read, no MP3 or AAC frames among them");
        else
            failWithErrorCodeLocked(ErrorCode::FileStreamParseBytesFailed);
    }
}

void Vantor::readHeadersLocked(net::ReadStream& stream) {
    platform::Dictionary headers;
    net::HttpHeaders response = stream.responseHeaders();
    for (const auto& [name, value] : response.fields()) {
        auto found = headers.find(name);
        if (found != headers.end())
            found->second = found->second.stringOr() + ", " + value;
        else
            headers.emplace(name, value);
        if (seekByteOffset_ == 0 && equalsIgnoringCase(name, "Content-Length"))
            fileLength_ = parseContentLength(value);
    }
    httpHeaders_ = std::move(headers);
}

bool Vantor::openParserLocked() {
    if (fileExtension_.empty()) fileExtension_ = pathExtensionOf(url_);
    media::Status status = 0;
    audioFileStream_ = media::AudioStreamParser::open(
        hintForFileExtension(fileExtension_),
        [this](media::AudioStreamParser::Property p) { handlePropertyChangeForFileStream(std::uint32_t(p)); },
        [this](const std::uint8_t* d, std::uint32_t n, std::uint32_t p, const media::PacketDescription* pd) {
            handleAudioPackets(d, n, p, pd);
        },
        &status);
    if (audioFileStream_) return true;
    err_ = status;
    failWithErrorCodeLocked(ErrorCode::FileStreamOpenFailed);
    return false;
}

void Vantor::handleEndOfStream() {
    bool handOver = false;
    {
        Lock lock(*this);
        if (isFinishingLocked()) return;
        if (bytesFilled_ > 0) {
            // Audio shorter than a full set of buffers still plays: state 3 starts the queue at once.
            if (state_ == State::WaitingForData) setStateLocked(State::FlushingEOF);
            handOver = true;
        } else if (state_ == State::WaitingForData && audioQueue_) {
            std::int32_t used = 0;
            {
                std::lock_guard guard(buffersMutex_);
                used = buffersUsed_;
            }
            // Every packet already sits in queued buffers (the last one filled up exactly): they play.
            if (used > 0) {
                setStateLocked(State::WaitingForQueueToStart);
                err_ = audioQueue_->start();
                if (err_) {
                    failWithErrorCodeLocked(ErrorCode::AudioQueueStartFailed);
                    return;
                }
            }
        }
    }
    if (handOver) enqueueBuffer();
    Lock lock(*this);
    if (state_ == State::WaitingForData) {
        failWithCauseLocked(
            ErrorCode::AudioDataNotFound,
            "the stream ended after " + std::to_string(bytesReceived_) + " bytes without audio frames", {});
        return;
    }
    if (isFinishingLocked()) return;
    if (audioQueue_) {
        // A queue paused for buffering would never play out, and so never report its stop.
        if (state_ == State::Buffering) {
            err_ = audioQueue_->start();
            if (err_) {
                failWithErrorCodeLocked(ErrorCode::AudioQueueStartFailed);
                return;
            }
        }
        err_ = audioQueue_->flush();
        if (err_) {
            failWithErrorCodeLocked(ErrorCode::AudioQueueFlushFailed);
            return;
        }
        // A queue paused by the listener (or an interruption) would hold the stop until a resume
        // that state 7 no longer accepts: it stops at once instead.
        bool paused = state_ == State::Paused;
        stopReason_ = StopReason::StoppingEOF;
        setStateLocked(State::Stopping);
        err_ = audioQueue_->stop(paused);
        if (err_) failWithErrorCodeLocked(ErrorCode::AudioQueueFlushFailed);
    } else {
        stopReason_ = StopReason::StoppingEOF;
        setStateLocked(State::Stopped);
    }
}

#include "playback/Vantor.hpp"

#include "media/AudioQueue.hpp"
#include "media/AudioSession.hpp"
#include "media/AudioStreamParser.hpp"
#include "net/ReadStream.hpp"
#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"
#include "platform/Settings.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <sys/utsname.h>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

constexpr double kRunLoopSlice = 0.25;
constexpr auto kStopPoll = std::chrono::milliseconds(100);
// The stream thread re-checks for a stop this often while it waits for a free buffer.
constexpr auto kBufferWaitPoll = std::chrono::milliseconds(100);
constexpr const char* kDefaultClientTag = "GqiWvlu";

// printf's %f follows the process locale; the log lines keep a decimal point.
std::string formatFloat(double value) {
    std::array<char, 64> text{};
    auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 6);
    return std::string(text.data(), result.ptr);
}

char printable(std::uint8_t c) {
    return (c >= 0x20 && c < 0x7f) ? char(c) : '.';
}

std::string firstLineOf(const char* path) {
    std::ifstream in(path);
    std::string line;
    if (in) std::getline(in, line, '\0');
    while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    return line;
}

// The device's model as the system describes it: the device tree's model on phones and boards, the
// firmware's product name on PCs, else the machine type.
std::string deviceModel() {
    static const std::string model = [] {
        for (const char* path :
             {"/sys/firmware/devicetree/base/model", "/sys/devices/virtual/dmi/id/product_name"}) {
            std::string text = firstLineOf(path);
            if (!text.empty()) return text;
        }
        utsname names{};
        if (uname(&names) == 0) return std::string(names.machine);
        return std::string("Linux");
    }();
    return model;
}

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

void postInterruption(int interruptionState) {
    platform::NotificationCenter::defaultCenter().post(
        std::string(Vantor::InterruptionNotification), nullptr,
        platform::Dictionary{{std::string(Vantor::StateKey), platform::Value(interruptionState)}});
}

} // namespace

// The stream thread's event loop: read-stream events arrive as posted tasks; runFor() serves them
// for one slice and reports whether anything (a scheduled stream) can still deliver events.
struct Vantor::StreamLoop {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    int sources = 0;

    void post(std::function<void()> task) {
        {
            std::lock_guard guard(mutex);
            tasks.push_back(std::move(task));
        }
        wake.notify_one();
    }
    void setSources(int count) {
        std::lock_guard guard(mutex);
        sources = count;
    }
    bool runFor(double seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock guard(mutex);
                if (sources == 0 && tasks.empty()) return false;
                if (!wake.wait_until(guard, deadline, [&] { return !tasks.empty(); })) return true;
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            task();
        }
    }
};

std::shared_ptr<Vantor> Vantor::initWithURL(std::string_view address) {
    auto url = platform::Url::parse(address);
    if (!url || (url->scheme != "http" && url->scheme != "https") || url->host.empty()) return nullptr;
    return std::make_shared<Vantor>(std::move(*url), std::string(address));
}

Vantor::Vantor(platform::Url url, std::string address)
    : url_(std::move(url))
    , address_(std::move(address))
    , loop_(std::make_unique<StreamLoop>()) {
    platform::NotificationCenter::defaultCenter().addObserverFor(
        this, std::string(InterruptionNotification), nullptr, [this](const platform::Notification& note) {
            auto value = note.userInfo[StateKey].asInteger();
            if (value) handleInterruptionChangeToState(std::int32_t(*value));
        });
}

Vantor::~Vantor() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    stop();
    if (internalThread_.joinable()) internalThread_.join();
    alive_.reset();
}

// ---- owner's operations -------------------------------------------------------------------------

void Vantor::start() {
    Lock lock(lock_);
    if (state_ == Initialized) {
        // A thread that ended (state 0 is the last thing it sets) is joined before a new one starts.
        if (internalThread_.joinable()) internalThread_.join();
        setStateLocked(StartingFileThread);
        threadRunning_ = true;
        internalThread_ = std::thread([this] { startInternal(); });
    } else if (state_ == Paused) {
        pause();
    }
}

void Vantor::stop() {
    {
        Lock lock(lock_);
        if (audioQueue_ && (state_ == WaitingForQueueToStart || state_ == Playing || state_ == Buffering ||
                            state_ == Paused)) {
            stopReason_ = StoppingUserAction;
            setStateLocked(Stopping);
            err_ = audioQueue_->stop(true);
            if (err_) {
                failWithErrorCode(AudioQueueStopFailed);
                return;
            }
        } else if (state_ != Initialized) {
            stopReason_ = StoppingUserAction;
            setStateLocked(Stopped);
        }
    }
    while (state() != Initialized)
        std::this_thread::sleep_for(kStopPoll);
}

void Vantor::pause() {
    Lock lock(lock_);
    if (state_ == Playing && audioQueue_) {
        err_ = audioQueue_->pause();
        if (err_) {
            failWithErrorCode(AudioQueuePauseFailed);
            return;
        }
        setStateLocked(Paused);
    } else if (state_ == Paused && audioQueue_) {
        err_ = audioQueue_->start();
        if (err_) {
            failWithErrorCode(AudioQueueStartFailed);
            return;
        }
        setStateLocked(Playing);
    }
}

void Vantor::setCurrentVolume(float volume) {
    Lock lock(lock_);
    volume_ = volume;
    platform::log("AudioStream: setCurentVolume: " + formatFloat(volume));
    if (volume == 0) platform::log("Muting");
    if (audioQueue_) applyVolumeToQueue();
}

float Vantor::volume() const {
    Lock lock(lock_);
    return volume_;
}

void Vantor::applyVolumeToQueue() {
    platform::log("AudioStream: Setting volume property to " + formatFloat(volume_));
    audioQueue_->setVolume(volume_);
}

// ---- state ----------------------------------------------------------------------------------------

Vantor::State Vantor::state() const {
    Lock lock(lock_);
    return state_;
}
Vantor::StopReason Vantor::stopReason() const {
    Lock lock(lock_);
    return stopReason_;
}
Vantor::ErrorCode Vantor::errorCode() const {
    Lock lock(lock_);
    return errorCode_;
}
bool Vantor::isPlaying() const {
    return state() == Playing;
}
bool Vantor::isPaused() const {
    return state() == Paused;
}
bool Vantor::isIdle() const {
    return state() == Initialized;
}

bool Vantor::isWaiting() const {
    Lock lock(lock_);
    if (isFinishing()) return true;
    return state_ == StartingFileThread || state_ == WaitingForData || state_ == WaitingForQueueToStart ||
           state_ == Buffering;
}

bool Vantor::isFinishing() const {
    Lock lock(lock_);
    if (errorCode_ != NoError) return state_ != Initialized;
    return (state_ == Stopping || state_ == Stopped) && stopReason_ != StoppingTemporarily;
}

bool Vantor::runLoopShouldExit() const {
    Lock lock(lock_);
    return errorCode_ != NoError || (state_ == Stopped && stopReason_ != StoppingTemporarily);
}

void Vantor::setState(State state) {
    Lock lock(lock_);
    setStateLocked(state);
}

void Vantor::setStateLocked(State state) {
    bool finishing = false;
    if (state_ == state) {
        finishing = isFinishing();
    } else {
        state_ = state;
        finishing = isFinishing();
        announce(state);
    }
    if (finishing != finishing_.exchange(finishing) && finishing) {
        std::lock_guard guard(buffersMutex_);
        bufferReadyCondition_.notify_all();
    }
}

// On the main thread observers run at once. From other threads the announcement waits on the main
// loop, each carrying its own state; one that runs after the player was freed is dropped, so that a
// new player at the same address never hears its predecessor.
void Vantor::announce(State state) {
    platform::Dictionary info{{std::string(StateKey), platform::Value(std::int32_t(state))}};
    if (platform::isMainThread()) {
        platform::NotificationCenter::defaultCenter().post(std::string(StatusChangedNotification), this,
                                                           std::move(info));
        return;
    }
    platform::post([alive = std::weak_ptr<const bool>(alive_), this, info = std::move(info)]() mutable {
        if (!alive.lock()) return;
        platform::NotificationCenter::defaultCenter().post(std::string(StatusChangedNotification), this,
                                                           std::move(info));
    });
}

void Vantor::failWithErrorCode(ErrorCode code) {
    Lock lock(lock_);
    if (errorCode_ != NoError) return;
    errorCode_ = code;
    std::string text = stringForErrorCode(code);
    if (err_) {
        auto status = std::uint32_t(err_);
        platform::logf("%s err: %c%c%c%c %d", text.c_str(), printable(std::uint8_t(status >> 24)),
                       printable(std::uint8_t(status >> 16)), printable(std::uint8_t(status >> 8)),
                       printable(std::uint8_t(status)), int(err_));
    } else {
        platform::log(text);
    }
    stopReason_ = StoppingError;
    if (state_ == Playing || state_ == Buffering || state_ == Paused) {
        setStateLocked(Stopping);
        if (audioQueue_) audioQueue_->stop(true);
    } else if (state_ != Initialized || threadRunning_) {
        setStateLocked(Stopping);
    } else {
        setStateLocked(state_); // refreshes the finishing flag only
    }
    presentAlertWithTitle("File Error", "Unable to configure network read stream.");
}

void Vantor::handleInterruptionChangeToState(std::int32_t interruptionState) {
    if (interruptionState == media::AudioSession::BeginInterruption) {
        if (isPlaying()) {
            pause();
            Lock lock(lock_);
            pausedByInterruption_ = true;
        }
    } else if (interruptionState == media::AudioSession::EndInterruption) {
        media::AudioSession::shared().setActive(true);
        bool resume = false;
        {
            Lock lock(lock_);
            resume = state_ == Paused && pausedByInterruption_;
        }
        if (resume) {
            pause();
            Lock lock(lock_);
            pausedByInterruption_ = false;
        }
    }
}

void Vantor::presentAlertWithTitle(std::string_view title, std::string_view message) {
    platform::log("--->Stream error " + std::string(title) + " : " + std::string(message));
}

// ---- accessors and class operations -------------------------------------------------------------

std::string Vantor::streamName() const {
    Lock lock(lock_);
    return streamName_;
}
void Vantor::setStreamName(std::string name) {
    Lock lock(lock_);
    streamName_ = std::move(name);
}
std::string Vantor::fileExtension() const {
    Lock lock(lock_);
    return fileExtension_;
}
void Vantor::setFileExtension(std::string extension) {
    Lock lock(lock_);
    fileExtension_ = std::move(extension);
}
platform::Dictionary Vantor::httpHeaders() const {
    Lock lock(lock_);
    return httpHeaders_ ? *httpHeaders_ : platform::Dictionary{};
}

std::string Vantor::stringForErrorCode(std::int32_t code) {
    switch (code) {
    case NoError:
        return "No error.";
    case NetworkConnectionFailed:
        return "Network connection failed";
    case FileStreamGetPropertyFailed:
        return "File stream get property failed.";
    case FileStreamSeekFailed:
        return "File stream seek failed.";
    case FileStreamParseBytesFailed:
        return "Parse bytes failed.";
    case FileStreamOpenFailed:
        return "Open audio file stream failed.";
    case FileStreamCloseFailed:
        return "Close audio file stream failed.";
    case AudioDataNotFound:
        return "No audio data found.";
    case AudioQueueCreationFailed:
        return "Audio queue creation failed.";
    case AudioQueueBufferAllocationFailed:
        return "Audio buffer allocation failed.";
    case AudioQueueEnqueueFailed:
        return "Queueing of audio buffer failed.";
    case AudioQueueAddListenerFailed:
        return "Audio queue add listener failed.";
    case AudioQueueRemoveListenerFailed:
        return "Audio queue remove listener failed.";
    case AudioQueueStartFailed:
        return "Audio queue start failed.";
    case AudioQueuePauseFailed:
        return "Audio queue dispose failed.";
    case AudioQueueBufferMismatch:
        return "Audio queue buffers don't match.";
    case AudioQueueDisposeFailed:
        return "Audio queue dispose failed.";
    case AudioQueueStopFailed:
        return "Audio queue stop failed.";
    case AudioQueueFlushFailed:
        return "Audio queue flush failed.";
    case GetAudioTimeFailed:
        return "Audio queue get current time failed.";
    case AudioBufferTooSmall:
        return "Audio packets are larger than kAQDefaultBufSize.";
    default:
        return "Audio playback failed";
    }
}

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

std::optional<Vantor::State> Vantor::stateFromNotification(const platform::Notification& note) {
    if (note.name != StatusChangedNotification) return std::nullopt;
    auto value = note.userInfo[StateKey].asInteger();
    if (!value || *value < Initialized || *value > Paused) return std::nullopt;
    return State(*value);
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

// ---- stream thread --------------------------------------------------------------------------------

void Vantor::startInternal() {
    {
        Lock lock(lock_);
        if (state_ != StartingFileThread) {
            if (state_ != Stopping && state_ != Stopped)
                platform::logf("### Not starting audio thread. State code is: %ld", long(state_));
            threadRunning_ = false;
            setStateLocked(Initialized);
            return;
        }
        auto& session = media::AudioSession::shared();
        session.initialize(postInterruption);
        session.setCategory("MediaPlayback");
        session.setActive(true);
        if (!openReadStream()) {
            cleanup();
            return;
        }
    }
    for (;;) {
        bool hasSources = loop_->runFor(kRunLoopSlice);
        Lock lock(lock_);
        std::int32_t used = 0;
        {
            std::lock_guard guard(buffersMutex_);
            used = buffersUsed_;
        }
        if (used == 0 && state_ == Playing && audioQueue_) {
            err_ = audioQueue_->pause();
            if (err_)
                failWithErrorCode(AudioQueuePauseFailed);
            else
                setStateLocked(Buffering);
        }
        if (!hasSources || runLoopShouldExit()) break;
    }
    cleanup();
}

void Vantor::cleanup() {
    std::unique_ptr<media::AudioQueue> queue;
    {
        Lock lock(lock_);
        if (stream_) {
            stream_->close();
            stream_.reset();
        }
        loop_->setSources(0);
        if (audioFileStream_) {
            err_ = audioFileStream_->close();
            if (err_) failWithErrorCode(FileStreamCloseFailed);
            audioFileStream_.reset();
        }
        queue = std::move(audioQueue_);
    }
    // Disposing waits for the queue's thread, whose callbacks take the lock: it is not held here.
    if (queue) {
        media::Status status = queue->dispose(true);
        if (status) {
            Lock lock(lock_);
            err_ = status;
            failWithErrorCode(AudioQueueDisposeFailed);
        }
        queue.reset();
    }
    Lock lock(lock_);
    {
        std::lock_guard guard(buffersMutex_);
        audioQueueBuffer_.fill(nullptr);
        inuse_.fill(false);
        buffersUsed_ = 0;
    }
    httpHeaders_.reset();
    bytesFilled_ = 0;
    packetsFilled_ = 0;
    seekByteOffset_ = 0;
    packetBufferSize_ = 0;
    fillBufferIndex_ = 0;
    threadRunning_ = false;
    setStateLocked(Initialized);
}

bool Vantor::openReadStream() {
    Lock lock(lock_);
    auto stream = net::ReadStream::create(address_);
    if (!stream) {
        presentAlertWithTitle("File Error", "Unable to configure network read stream.");
        return false;
    }
    std::string tag = platform::Settings::shared().get(platform::setting::ClientTag);
    if (tag.empty()) tag = kDefaultClientTag;
    std::string agent = userAgentFor(tag, deviceModel(), streamName_);
    platform::log("Streaming with UA: " + agent);
    stream->setHeader("User-Agent", agent);
    if (!stream->setAutoRedirect(true)) {
        presentAlertWithTitle("File Error", "Unable to configure network read stream.");
        return false;
    }
    setStateLocked(WaitingForData);
    StreamLoop* loop = loop_.get();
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
            Lock lock(lock_);
            if (!stream || stream != stream_.get()) return;
        }
        handleEndOfStream();
        return;
    }
    {
        Lock lock(lock_);
        if (!stream || stream != stream_.get()) return;
        if (event == net::ReadStream::Event::ErrorOccurred) {
            platform::log("AudioStream: " + stream->errorText());
            failWithErrorCode(AudioDataNotFound);
            return;
        }
        if (!httpHeaders_) {
            platform::Dictionary headers;
            net::HttpHeaders response = stream->responseHeaders();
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
        if (!audioFileStream_) {
            if (fileExtension_.empty()) fileExtension_ = pathExtensionOf(url_);
            media::Status status = 0;
            audioFileStream_ = media::AudioStreamParser::open(
                hintForFileExtension(fileExtension_),
                [this](media::AudioStreamParser::Property p) {
                    handlePropertyChangeForFileStream(std::uint32_t(p));
                },
                [this](const std::uint8_t* d, std::uint32_t n, std::uint32_t p,
                       const media::PacketDescription* pd) { handleAudioPackets(d, n, p, pd); },
                &status);
            if (!audioFileStream_) {
                err_ = status;
                failWithErrorCode(FileStreamOpenFailed);
                return;
            }
        }
        if (isFinishing() || !stream->hasBytesAvailable()) return;
        length = stream->read(bytes.data(), bytes.size());
        if (length < 0) {
            failWithErrorCode(AudioDataNotFound);
            return;
        }
        if (length == 0) return;
        parser = audioFileStream_.get();
    }
    // The parser is only closed by this thread's cleanup, so it outlives the call without the lock.
    media::Status status = parser->parseBytes(bytes.data(), std::size_t(length), discontinuous_);
    if (status) {
        Lock lock(lock_);
        err_ = status;
        failWithErrorCode(FileStreamParseBytesFailed);
    }
}

void Vantor::handleEndOfStream() {
    bool handOver = false;
    {
        Lock lock(lock_);
        if (isFinishing()) return;
        if (bytesFilled_ > 0) {
            // Audio shorter than a full set of buffers still plays: state 3 starts the queue at once.
            if (state_ == WaitingForData) setStateLocked(FlushingEOF);
            handOver = true;
        } else if (state_ == WaitingForData && audioQueue_) {
            std::int32_t used = 0;
            {
                std::lock_guard guard(buffersMutex_);
                used = buffersUsed_;
            }
            // Every packet already sits in queued buffers (the last one filled up exactly): they play.
            if (used > 0) {
                setStateLocked(WaitingForQueueToStart);
                err_ = audioQueue_->start();
                if (err_) {
                    failWithErrorCode(AudioQueueStartFailed);
                    return;
                }
            }
        }
    }
    if (handOver) enqueueBuffer();
    Lock lock(lock_);
    if (state_ == WaitingForData) {
        failWithErrorCode(AudioDataNotFound);
        return;
    }
    if (isFinishing()) return;
    if (audioQueue_) {
        // A queue paused for buffering would never play out, and so never report its stop.
        if (state_ == Buffering) {
            err_ = audioQueue_->start();
            if (err_) {
                failWithErrorCode(AudioQueueStartFailed);
                return;
            }
        }
        err_ = audioQueue_->flush();
        if (err_) {
            failWithErrorCode(AudioQueueFlushFailed);
            return;
        }
        // A queue paused by the listener (or an interruption) would hold the stop until a resume
        // that state 7 no longer accepts: it stops at once instead.
        bool paused = state_ == Paused;
        stopReason_ = StoppingEOF;
        setStateLocked(Stopping);
        err_ = audioQueue_->stop(paused);
        if (err_) failWithErrorCode(AudioQueueFlushFailed);
    } else {
        stopReason_ = StoppingEOF;
        setStateLocked(Stopped);
    }
}

void Vantor::handlePropertyChangeForFileStream(std::uint32_t propertyID) {
    using Property = media::AudioStreamParser::Property;
    Lock lock(lock_);
    if (isFinishing() || !audioFileStream_) return;
    switch (Property(propertyID)) {
    case Property::ReadyToProducePackets:
        discontinuous_ = true;
        break;
    case Property::DataFormat:
        if (asbd_.sampleRate == 0) {
            err_ = audioFileStream_->dataFormat(&asbd_);
            if (err_) failWithErrorCode(FileStreamGetPropertyFailed);
        }
        break;
    case Property::FormatList: {
        std::vector<media::StreamDescription> list;
        err_ = audioFileStream_->formatList(&list);
        if (err_) {
            failWithErrorCode(FileStreamGetPropertyFailed);
            break;
        }
        for (const auto& entry : list) {
            if (entry.formatID == media::format::MPEG4AAC_HE ||
                entry.formatID == media::format::MPEG4AAC_HE_V2) {
                asbd_ = entry;
                break;
            }
        }
        break;
    }
    case Property::DataOffset:
        err_ = audioFileStream_->dataOffset(&dataOffset_);
        if (err_) {
            failWithErrorCode(FileStreamGetPropertyFailed);
            break;
        }
        haveDataOffset_ = true;
        if (haveAudioDataByteCount_) fileLength_ = dataOffset_ + audioDataByteCount_;
        break;
    case Property::AudioDataByteCount: {
        std::uint64_t count = 0;
        err_ = audioFileStream_->audioDataByteCount(&count);
        if (err_) {
            failWithErrorCode(FileStreamGetPropertyFailed);
            break;
        }
        audioDataByteCount_ = std::int64_t(std::min<std::uint64_t>(count, INT64_MAX / 2));
        haveAudioDataByteCount_ = true;
        if (haveDataOffset_) fileLength_ = dataOffset_ + audioDataByteCount_;
        break;
    }
    default:
        break;
    }
}

void Vantor::handleAudioPackets(const std::uint8_t* data, std::uint32_t numberBytes,
                                std::uint32_t numberPackets,
                                const media::PacketDescription* packetDescriptions) {
    {
        Lock lock(lock_);
        if (isFinishing()) return;
        discontinuous_ = false;
        if (!audioQueue_) createQueue();
    }
    if (packetDescriptions) {
        for (std::uint32_t i = 0; i < numberPackets; ++i) {
            const auto& packet = packetDescriptions[i];
            bool handOver = false;
            {
                Lock lock(lock_);
                if (isFinishing()) return;
                if (packet.dataByteSize > packetBufferSize_) {
                    failWithErrorCode(AudioBufferTooSmall);
                    return;
                }
                handOver = packetBufferSize_ - bytesFilled_ < packet.dataByteSize;
            }
            if (handOver) enqueueBuffer();
            bool full = false;
            {
                Lock lock(lock_);
                if (isFinishing()) return;
                if (bytesFilled_ + packet.dataByteSize > packetBufferSize_) return;
                if (packet.startOffset < 0 ||
                    std::uint64_t(packet.startOffset) + packet.dataByteSize > numberBytes)
                    return;
                auto* buffer = audioQueueBuffer_[fillBufferIndex_];
                std::memcpy(buffer->data() + bytesFilled_, data + packet.startOffset, packet.dataByteSize);
                packetDescs_[packetsFilled_] = {std::int64_t(bytesFilled_), packet.variableFramesInPacket,
                                                packet.dataByteSize};
                bytesFilled_ += packet.dataByteSize;
                ++packetsFilled_;
                full = packetsFilled_ >= std::uint32_t(kAQMaxPacketDescs);
            }
            if (full) enqueueBuffer();
        }
        return;
    }
    // Constant-size data: fill each buffer up to its size (never a fixed 2048, which a smaller
    // buffer could not take, so that the copy would make no progress).
    std::uint32_t offset = 0;
    while (offset < numberBytes) {
        std::uint32_t remaining = numberBytes - offset;
        bool handOver = false;
        {
            Lock lock(lock_);
            if (isFinishing()) return;
            handOver = packetBufferSize_ - std::min(bytesFilled_, packetBufferSize_) < remaining;
        }
        if (handOver) enqueueBuffer();
        Lock lock(lock_);
        if (isFinishing() || bytesFilled_ >= packetBufferSize_) return;
        std::uint32_t copy = std::min(remaining, packetBufferSize_ - bytesFilled_);
        std::memcpy(audioQueueBuffer_[fillBufferIndex_]->data() + bytesFilled_, data + offset, copy);
        bytesFilled_ += copy;
        offset += copy;
        packetsFilled_ = 0;
    }
}

// ---- audio queue ------------------------------------------------------------------------------------

void Vantor::createQueue() {
    Lock lock(lock_);
    media::Status status = 0;
    audioQueue_ = media::AudioQueue::newOutput(
        asbd_,
        [this](media::AudioQueue* q, media::AudioQueueBuffer* b) { handleBufferCompleteForQueue(q, b); },
        &status);
    if (!audioQueue_) {
        err_ = status;
        failWithErrorCode(AudioQueueCreationFailed);
        return;
    }
    err_ = audioQueue_->addPropertyListener(media::AudioQueue::Property::IsRunning,
                                            [this](media::AudioQueue* q, media::AudioQueue::Property p) {
                                                handlePropertyChangeForQueue(q, std::uint32_t(p));
                                            });
    if (err_) {
        failWithErrorCode(AudioQueueAddListenerFailed);
        return;
    }
    std::uint32_t size = 0;
    if (audioFileStream_->packetSizeUpperBound(&size) != media::status::Ok || size == 0) {
        if (audioFileStream_->maximumPacketSize(&size) != media::status::Ok || size == 0)
            size = kAQDefaultBufSize;
    }
    packetBufferSize_ = size;
    for (int i = 0; i < kNumAQBufs; ++i) {
        err_ = audioQueue_->allocateBuffer(packetBufferSize_, &audioQueueBuffer_[std::size_t(i)]);
        if (err_) {
            failWithErrorCode(AudioQueueBufferAllocationFailed);
            return;
        }
    }
    std::vector<std::uint8_t> cookie;
    if (audioFileStream_->magicCookieData(&cookie) == media::status::Ok && !cookie.empty())
        audioQueue_->setMagicCookie(cookie.data(), std::uint32_t(cookie.size()));
    applyVolumeToQueue();
}

void Vantor::enqueueBuffer() {
    {
        Lock lock(lock_);
        if (isFinishing() || !stream_ || !audioQueue_) return;
        std::int32_t used = 0;
        {
            std::lock_guard guard(buffersMutex_);
            inuse_[fillBufferIndex_] = true;
            used = ++buffersUsed_;
        }
        auto* buffer = audioQueueBuffer_[fillBufferIndex_];
        buffer->audioDataByteSize = bytesFilled_;
        err_ = audioQueue_->enqueueBuffer(buffer, packetsFilled_,
                                          packetsFilled_ ? packetDescs_.data() : nullptr);
        if (err_) {
            failWithErrorCode(AudioQueueEnqueueFailed);
            return;
        }
        if (((state_ == WaitingForData || state_ == Buffering) && used == kNumAQBufs - 1) ||
            state_ == FlushingEOF) {
            if (state_ == Buffering) {
                err_ = audioQueue_->start();
                if (err_) {
                    failWithErrorCode(AudioQueueStartFailed);
                    return;
                }
                setStateLocked(Playing);
            } else {
                setStateLocked(WaitingForQueueToStart);
                err_ = audioQueue_->start();
                if (err_) {
                    failWithErrorCode(AudioQueueStartFailed);
                    return;
                }
            }
        }
        fillBufferIndex_ = (fillBufferIndex_ + 1) % kNumAQBufs;
        bytesFilled_ = 0;
        packetsFilled_ = 0;
    }
    // All buffers queued: wait for the queue to hand one back, or for a stop or an error, which
    // would otherwise leave this thread (and a stop waiting for it) blocked for good.
    std::unique_lock guard(buffersMutex_);
    while (inuse_[fillBufferIndex_] && !finishing_)
        bufferReadyCondition_.wait_for(guard, kBufferWaitPoll);
}

void Vantor::handleBufferCompleteForQueue(media::AudioQueue*, media::AudioQueueBuffer* buffer) {
    auto found = std::find(audioQueueBuffer_.begin(), audioQueueBuffer_.end(), buffer);
    if (found == audioQueueBuffer_.end() || buffer == nullptr) {
        failWithErrorCode(AudioQueueBufferMismatch);
        std::lock_guard guard(buffersMutex_);
        bufferReadyCondition_.notify_all();
        return;
    }
    std::lock_guard guard(buffersMutex_);
    auto index = std::size_t(found - audioQueueBuffer_.begin());
    if (inuse_[index]) {
        inuse_[index] = false;
        --buffersUsed_;
    }
    bufferReadyCondition_.notify_all();
}

void Vantor::handlePropertyChangeForQueue(media::AudioQueue* queue, std::uint32_t propertyID) {
    Lock lock(lock_);
    if (propertyID != std::uint32_t(media::AudioQueue::Property::IsRunning)) return;
    bool running = queue->isRunning();
    if (state_ == WaitingForQueueToStart && running) {
        setStateLocked(Playing);
    } else if (state_ == Stopping) {
        // Only the queue's report that it has stopped ends a stop; a start reported after a short
        // stream's end already set state 7 must not cut its audio off.
        if (!running) setStateLocked(Stopped);
    } else {
        platform::log("AudioQueue changed state in unexpected way.");
    }
}

#pragma once
// Plays one live audio stream that a web server sends over HTTP. Each instance serves one playback:
// a thread of its own reads the response, parses it into packets and hands them to an audio queue in
// sixteen buffers. The owner (main thread) calls start, stop, pause and the volume and state
// queries; every state change is announced as "VTStatusChangedNotification" on the main loop,
// carrying the announced state (see stateFromNotification).
//
// Threads: the owner's thread, the stream thread (reading, parsing, filling buffers) and the audio
// queue's thread (buffer played, running changes). `lock_` (recursive) guards the state, stop reason,
// error code, read stream, parser and fill position; `buffersMutex_` guards `inuse_` and
// `buffersUsed_`. The buffer-played callback takes only the buffer mutex, and the stream thread never
// holds the lock while it waits for a free buffer.

#include "media/AudioTypes.hpp"
#include "platform/NotificationCenter.hpp"
#include "platform/Url.hpp"
#include "platform/Value.hpp"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace media {
class AudioQueue;
class AudioQueueBuffer;
class AudioStreamParser;
} // namespace media
namespace net {
class ReadStream;
}

class Vantor {
public:
    enum State : std::int32_t {
        Initialized = 0,
        StartingFileThread = 1,
        WaitingForData = 2,
        FlushingEOF = 3,
        WaitingForQueueToStart = 4,
        Playing = 5,
        Buffering = 6,
        Stopping = 7,
        Stopped = 8,
        Paused = 9,
    };

    enum StopReason : std::int32_t {
        NoStop = 0,
        StoppingEOF = 1,
        StoppingUserAction = 2,
        StoppingError = 3,
        StoppingTemporarily = 4,
    };

    enum ErrorCode : std::int32_t {
        NoError = 0,
        NetworkConnectionFailed = 1,
        FileStreamGetPropertyFailed = 2,
        FileStreamSeekFailed = 3,
        FileStreamParseBytesFailed = 4,
        FileStreamOpenFailed = 5,
        FileStreamCloseFailed = 6,
        AudioDataNotFound = 7,
        AudioQueueCreationFailed = 8,
        AudioQueueBufferAllocationFailed = 9,
        AudioQueueEnqueueFailed = 10,
        AudioQueueAddListenerFailed = 11,
        AudioQueueRemoveListenerFailed = 12,
        AudioQueueStartFailed = 13,
        AudioQueuePauseFailed = 14,
        AudioQueueBufferMismatch = 15,
        AudioQueueDisposeFailed = 16,
        AudioQueueStopFailed = 17,
        AudioQueueFlushFailed = 18,
        AudioStreamerFailed = 19,
        GetAudioTimeFailed = 20,
        AudioBufferTooSmall = 21,
    };

    static constexpr int kNumAQBufs = 16;
    static constexpr int kAQMaxPacketDescs = 512;
    static constexpr std::uint32_t kAQDefaultBufSize = 2048;
    static constexpr std::size_t kReadChunk = 2048;

    static constexpr std::string_view StatusChangedNotification = "VTStatusChangedNotification";
    static constexpr std::string_view InterruptionNotification =
        "VTAudioSessionInterruptionOccuredNotification";
    // userInfo key of both notifications: the announced state, or the interruption state (1 begin, 0 end).
    static constexpr std::string_view StateKey = "state";

    // A player for a valid http or https address; nullptr for anything else.
    static std::shared_ptr<Vantor> initWithURL(std::string_view address);
    Vantor(platform::Url url, std::string address);
    // Stops (waiting until the stream thread has ended) and joins the thread.
    ~Vantor();
    Vantor(const Vantor&) = delete;
    Vantor& operator=(const Vantor&) = delete;

    // Owner's thread.
    void start();
    void stop();
    void pause();
    void setCurrentVolume(float volume);
    float volume() const;

    State state() const;
    StopReason stopReason() const;
    ErrorCode errorCode() const;
    bool isPlaying() const;
    bool isPaused() const;
    bool isIdle() const;
    bool isWaiting() const;
    bool isFinishing() const;
    bool runLoopShouldExit() const;

    const platform::Url& url() const { return url_; }
    std::string streamName() const;
    void setStreamName(std::string name);
    std::string fileExtension() const;
    void setFileExtension(std::string extension);
    // Header fields of the final response, copied when the first bytes arrived (names as sent).
    platform::Dictionary httpHeaders() const;

    static std::string stringForErrorCode(std::int32_t code);
    static media::FileType hintForFileExtension(std::string_view extension);
    // The state a "VTStatusChangedNotification" announces.
    static std::optional<State> stateFromNotification(const platform::Notification& note);
    // The User-Agent value for a station; control characters are left out.
    static std::string userAgentFor(std::string_view clientTag, std::string_view model,
                                    std::string_view name);

    // Handler of "VTAudioSessionInterruptionOccuredNotification": 1 begins, 0 ends an interruption.
    void handleInterruptionChangeToState(std::int32_t interruptionState);
    void presentAlertWithTitle(std::string_view title, std::string_view message);

private:
    struct StreamLoop;

    // Stream thread.
    void startInternal();
    bool openReadStream();
    void handleReadFromStream(net::ReadStream* stream, int eventType);
    void handlePropertyChangeForFileStream(std::uint32_t propertyID);
    void handleAudioPackets(const std::uint8_t* data, std::uint32_t numberBytes, std::uint32_t numberPackets,
                            const media::PacketDescription* packetDescriptions);
    void handleEndOfStream();
    void cleanup();

    // Audio side.
    void createQueue();
    void enqueueBuffer();
    void handleBufferCompleteForQueue(media::AudioQueue* queue, media::AudioQueueBuffer* buffer);
    void handlePropertyChangeForQueue(media::AudioQueue* queue, std::uint32_t propertyID);
    void failWithErrorCode(ErrorCode code);
    void setState(State state);
    void setStateLocked(State state);
    void announce(State state);
    void applyVolumeToQueue();

    platform::Url url_;
    std::string address_; // opened as given: a re-serialised address may name another resource
    mutable std::recursive_mutex lock_;
    std::thread internalThread_;
    std::atomic<bool> threadRunning_{false};
    std::unique_ptr<StreamLoop> loop_;

    std::shared_ptr<net::ReadStream> stream_;
    std::optional<platform::Dictionary> httpHeaders_;
    std::string fileExtension_;
    std::string streamName_;
    std::unique_ptr<media::AudioStreamParser> audioFileStream_;
    media::StreamDescription asbd_{};
    bool discontinuous_ = false;
    std::int64_t fileLength_ = 0;
    std::int64_t dataOffset_ = 0;
    std::int64_t audioDataByteCount_ = 0;
    std::int64_t seekByteOffset_ = 0;
    bool haveDataOffset_ = false;
    bool haveAudioDataByteCount_ = false;

    std::unique_ptr<media::AudioQueue> audioQueue_;
    std::array<media::AudioQueueBuffer*, kNumAQBufs> audioQueueBuffer_{};
    std::array<bool, kNumAQBufs> inuse_{};
    std::int32_t buffersUsed_ = 0;
    std::uint32_t fillBufferIndex_ = 0;
    std::uint32_t packetBufferSize_ = 0;
    std::uint32_t bytesFilled_ = 0;
    std::uint32_t packetsFilled_ = 0;
    std::array<media::PacketDescription, kAQMaxPacketDescs> packetDescs_{};
    std::mutex buffersMutex_;
    std::condition_variable bufferReadyCondition_;

    State state_ = Initialized;
    StopReason stopReason_ = NoStop;
    ErrorCode errorCode_ = NoError;
    media::Status err_ = 0;
    // Mirrors isFinishing() for the buffer wait, which must not take the lock.
    std::atomic<bool> finishing_{false};
    bool pausedByInterruption_ = false;
    float volume_ = 1.0f;
    // Announcements queued from other threads run only while this is alive (see announce()).
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

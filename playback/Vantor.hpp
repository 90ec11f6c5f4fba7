#pragma once
// Plays one live audio stream that a web server sends over HTTP. Each instance serves one playback:
// a thread of its own reads the response, parses it into packets and hands them to an audio queue in
// sixteen buffers. The owner calls start, stop, pause and the volume and state queries from one
// thread (the main thread in the client); every state change is announced as
// "VTStatusChangedNotification" on the main loop, carrying the announced state (see
// stateFromNotification).
//
// Threads: the owner's thread, the stream thread (reading, parsing, filling buffers) and the audio
// queue's thread (buffer played, running changes). `lock_` guards the state, stop reason, error code,
// read stream, parser and fill position; methods named ...Locked expect it held. `buffersMutex_`
// guards `inuse_` and `buffersUsed_`: the buffer-played callback takes only that mutex, and the
// stream thread never holds the lock while it waits for a free buffer. States set on the main thread
// are announced once the lock is released, so an observer may call back into the player (stop
// included); states set on other threads are posted to the main loop in the order they were set.

#include "media/AudioTypes.hpp"
#include "platform/NotificationCenter.hpp"
#include "platform/Url.hpp"
#include "platform/Value.hpp"
#include "playback/VantorTypes.hpp"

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
#include <utility>
#include <vector>

namespace media {
class AudioQueue;
class AudioQueueBuffer;
class AudioStreamParser;
} // namespace media
namespace net {
class ReadStream;
}

class VantorStreamLoop;

class Vantor {
public:
    using State = vantor::State;
    using StopReason = vantor::StopReason;
    using ErrorCode = vantor::ErrorCode;

    static constexpr int kNumAQBufs = 16;
    static constexpr int kAQMaxPacketDescs = 512;
    static constexpr std::uint32_t kAQDefaultBufSize = 2048;
    static constexpr std::size_t kReadChunk = 2048;

    static constexpr std::string_view StatusChangedNotification = "VTStatusChangedNotification";
    static constexpr std::string_view InterruptionNotification =
        "VTAudioSessionInterruptionOccuredNotification";
    // userInfo key of both notifications: the announced state, or the interruption state (1 begin, 0 end).
    static constexpr std::string_view StateKey = "state";
    // userInfo key of the stopping announcement of a failure whose cause is known: the cause.
    static constexpr std::string_view CauseKey = "cause";

    // A player for a valid http or https address; nullptr for anything else.
    static std::shared_ptr<Vantor> initWithURL(std::string_view address);
    Vantor(platform::Url url, std::string address);
    // Stops (waiting until the stream thread has ended) and joins the thread.
    ~Vantor();
    Vantor(const Vantor&) = delete;
    Vantor& operator=(const Vantor&) = delete;

    // Owner's thread.
    void start();
    // Returns once the stream thread has cleaned up (state Initialized); it is woken at once.
    void stop();
    void pause();
    void setCurrentVolume(float volume);
    float volume() const;

    State state() const;
    StopReason stopReason() const;
    ErrorCode errorCode() const;
    // Why the player failed, in a few words for the listener ("too many redirects", "the stream is
    // not audio"); empty without a failure or when the error code says all that is known. Kept after
    // the player ended, as the error code is.
    std::string failureCause() const;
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
    // The failure cause a stopping announcement carries; empty for any other.
    static std::string causeFromNotification(const platform::Notification& note);
    // The User-Agent value for a station; control characters are left out.
    static std::string userAgentFor(std::string_view clientTag, std::string_view model,
                                    std::string_view name);

    // Handler of "VTAudioSessionInterruptionOccuredNotification": 1 begins, 0 ends an interruption.
    void handleInterruptionChangeToState(std::int32_t interruptionState);
    void presentAlertWithTitle(std::string_view title, std::string_view message);

private:
    class Lock;
    using Guard = std::lock_guard<std::mutex>;

    // Stream thread.
    void startInternal();
    bool openReadStreamLocked();
    void handleReadFromStream(net::ReadStream* stream, int eventType);
    void readHeadersLocked(net::ReadStream& stream);
    bool openParserLocked();
    void handlePropertyChangeForFileStream(std::uint32_t propertyID);
    void handleAudioPackets(const std::uint8_t* data, std::uint32_t numberBytes, std::uint32_t numberPackets,
                            const media::PacketDescription* packetDescriptions);
    void copyConstantSizeData(const std::uint8_t* data, std::uint32_t numberBytes);
    void handleEndOfStream();
    void cleanup();

    // Audio side.
    void createQueueLocked();
    void enqueueBuffer();
    void handleBufferCompleteForQueue(media::AudioQueue* queue, media::AudioQueueBuffer* buffer);
    void handlePropertyChangeForQueue(media::AudioQueue* queue, std::uint32_t propertyID);
    void applyVolumeToQueueLocked();

    // State.
    void pauseLocked();
    bool isFinishingLocked() const;
    bool runLoopShouldExitLocked() const;
    void failWithErrorCode(ErrorCode code);
    void failWithErrorCodeLocked(ErrorCode code);
    // A failure whose cause is known: the log line "AudioStream: <cause>: <detail>" comes before the
    // error code's own lines, and the stopping announcement carries the cause.
    void failWithCauseLocked(ErrorCode code, std::string cause, std::string_view detail);
    // Stores state (announcing a change) and wakes whoever waits on what it changed.
    void setStateLocked(State state);
    void announceLocked(State state);
    void postStatus(State state, std::string cause);

    platform::Url url_;
    std::string address_; // opened as given: a re-serialised address may name another resource
    mutable std::mutex lock_;
    // Signalled when the state returns to Initialized (the stream thread's last step).
    std::condition_variable threadEnded_;
    std::thread internalThread_;
    bool threadRunning_ = false;
    std::unique_ptr<VantorStreamLoop> loop_;
    // States set on the main thread, announced when the lock is released (see Lock).
    std::vector<std::pair<State, std::string>> pendingAnnouncements_;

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
    // Bytes read from the response, for the log line of a stream that held no audio.
    std::uint64_t bytesReceived_ = 0;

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

    State state_ = State::Initialized;
    StopReason stopReason_ = StopReason::NoStop;
    ErrorCode errorCode_ = ErrorCode::NoError;
    std::string failureCause_;
    media::Status err_ = 0;
    // Mirrors isFinishing() for the buffer wait, which must not take the lock.
    std::atomic<bool> finishing_{false};
    bool pausedByInterruption_ = false;
    float volume_ = 1.0f;
    // Announcements queued from other threads run only while this is alive (see postStatus()).
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

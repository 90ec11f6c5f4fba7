#pragma once
// The stream player's states, stop reasons and error codes. Their numbers are the ones the player
// announces and logs, so they never change.

#include <cstdint>
#include <iosfwd>
#include <string_view>

namespace vantor {

enum class State : std::int32_t {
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
constexpr State kLastState = State::Paused;

enum class StopReason : std::int32_t {
    NoStop = 0,
    StoppingEOF = 1,
    StoppingUserAction = 2,
    StoppingError = 3,
    StoppingTemporarily = 4,
};

enum class ErrorCode : std::int32_t {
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
constexpr ErrorCode kLastErrorCode = ErrorCode::AudioBufferTooSmall;

// The labels the client logs for each state ("Initialised", ..., "Paused").
std::string_view toString(State state);
std::string_view toString(StopReason reason);
// The error's text, as stringForErrorCode gives it.
std::string_view toString(ErrorCode code);

constexpr std::int32_t toInt(State state) {
    return static_cast<std::int32_t>(state);
}
constexpr std::int32_t toInt(ErrorCode code) {
    return static_cast<std::int32_t>(code);
}

// Names in test output and stream formatting.
std::ostream& operator<<(std::ostream& out, State state);
std::ostream& operator<<(std::ostream& out, StopReason reason);
std::ostream& operator<<(std::ostream& out, ErrorCode code);

} // namespace vantor

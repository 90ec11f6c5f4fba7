/*
 * Turns the player's states, stop reasons and error codes into text for logs and stream output.
 * Each toString is a switch over every enumerator with a fallback after it, and the stream
 * operators build on those labels. For states and error codes they also append the number from
 * toInt.
 */
#include "playback/VantorTypes.hpp"

#include <ostream>

namespace vantor {

std::string_view toString(State state) {
    switch (state) {
    case State::Initialized:
        // The label keeps this spelling even though the enumerator is spelt Initialized; the label
        // is what gets logged.
        return "Initialised";
    case State::StartingFileThread:
        return "Starting File Thread";
    case State::WaitingForData:
        return "Waiting For Data";
    case State::FlushingEOF:
        return "Flushing EOF";
    case State::WaitingForQueueToStart:
        return "Waiting for Queue to Start";
    case State::Playing:
        return "Playing";
    case State::Buffering:
        return "Buffering";
    case State::Stopping:
        return "Stopping";
    case State::Stopped:
        return "Stopped";
    case State::Paused:
        return "Paused";
    }
    // Reached only for a value that matches no enumerator, such as a State cast from 10. With no
    // default label, the compiler can still warn when an enumerator is left out of the switch.
    return "Unknown";
}

std::string_view toString(StopReason reason) {
    switch (reason) {
    case StopReason::NoStop:
        return "none";
    case StopReason::StoppingEOF:
        return "end of stream";
    case StopReason::StoppingUserAction:
        return "stopped by its owner";
    case StopReason::StoppingError:
        return "error";
    case StopReason::StoppingTemporarily:
        return "temporary";
    }
    // The same fallback for stop reasons, in lower case like their other labels.
    return "unknown";
}

std::string_view toString(ErrorCode code) {
    switch (code) {
    case ErrorCode::NoError:
        return "No error.";
    case ErrorCode::NetworkConnectionFailed:
        return "Network connection failed";
    case ErrorCode::FileStreamGetPropertyFailed:
        return "File stream get property failed.";
    case ErrorCode::FileStreamSeekFailed:
        return "File stream seek failed.";
    case ErrorCode::FileStreamParseBytesFailed:
        return "Parse bytes failed.";
    case ErrorCode::FileStreamOpenFailed:
        return "Open audio file stream failed.";
    case ErrorCode::FileStreamCloseFailed:
        return "Close audio file stream failed.";
    case ErrorCode::AudioDataNotFound:
        return "No audio data found.";
    case ErrorCode::AudioQueueCreationFailed:
        return "Audio queue creation failed.";
    case ErrorCode::AudioQueueBufferAllocationFailed:
        return "Audio buffer allocation failed.";
    case ErrorCode::AudioQueueEnqueueFailed:
        return "Queueing of audio buffer failed.";
    case ErrorCode::AudioQueueAddListenerFailed:
        return "Audio queue add listener failed.";
    case ErrorCode::AudioQueueRemoveListenerFailed:
        return "Audio queue remove listener failed.";
    case ErrorCode::AudioQueueStartFailed:
        return "Audio queue start failed.";
    // The pause failure has always shared the dispose failure's text.
    case ErrorCode::AudioQueuePauseFailed:
    case ErrorCode::AudioQueueDisposeFailed:
        return "Audio queue dispose failed.";
    case ErrorCode::AudioQueueBufferMismatch:
        return "Audio queue buffers don't match.";
    case ErrorCode::AudioQueueStopFailed:
        return "Audio queue stop failed.";
    case ErrorCode::AudioQueueFlushFailed:
        return "Audio queue flush failed.";
    case ErrorCode::AudioStreamerFailed:
        return "Audio playback failed";
    case ErrorCode::GetAudioTimeFailed:
        return "Audio queue get current time failed.";
    case ErrorCode::AudioBufferTooSmall:
        return "Audio packets are larger than kAQDefaultBufSize.";
    }
    // An unmatched code falls back to the same text that AudioStreamerFailed gives.
    return "Audio playback failed";
}

std::ostream& operator<<(std::ostream& out, State state) {
    // Label, then number, for example State::Buffering prints as "Buffering (6)".
    return out << toString(state) << " (" << toInt(state) << ")";
}

std::ostream& operator<<(std::ostream& out, StopReason reason) {
    // Only the label, since no toInt exists for StopReason.
    return out << toString(reason);
}

std::ostream& operator<<(std::ostream& out, ErrorCode code) {
    // For example AudioQueueStartFailed prints as "Audio queue start failed. (13)"; codes whose
    // text has no full stop print without one.
    return out << toString(code) << " (" << toInt(code) << ")";
}

} // namespace vantor

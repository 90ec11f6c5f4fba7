// The stream player's thread: it opens the request, serves the read stream's events in slices,
// pauses a queue that ran dry, and cleans up to Initialized when the stream ends, fails or is stopped.
#include "media/AudioQueue.hpp"
#include "media/AudioSession.hpp"
#include "media/AudioStreamParser.hpp"
#include "net/ReadStream.hpp"
#include "platform/Log.hpp"
#include "playback/Vantor.hpp"
#include "playback/VantorLock.hpp"
#include "playback/VantorStreamLoop.hpp"

namespace {

using State = vantor::State;
using ErrorCode = vantor::ErrorCode;

// How often the thread looks whether a playing queue ran dry; stops and errors interrupt the slice.
constexpr double kRunLoopSlice = 0.25;

void postInterruption(int interruptionState) {
    platform::NotificationCenter::defaultCenter().post(
        std::string(Vantor::InterruptionNotification), nullptr,
        platform::Dictionary{{std::string(Vantor::StateKey), platform::Value(interruptionState)}});
}

} // namespace

void Vantor::startInternal() {
    bool opened = false;
    {
        Lock lock(*this);
        if (state_ != State::StartingFileThread) {
            if (state_ != State::Stopping && state_ != State::Stopped)
                platform::logf("### Not starting audio thread. State code is: %ld",
                               long(vantor::toInt(state_)));
            threadRunning_ = false;
            setStateLocked(State::Initialized);
            return;
        }
        auto& session = media::AudioSession::shared();
        session.initialize(postInterruption);
        session.setCategory("MediaPlayback");
        session.setActive(true);
        opened = openReadStreamLocked();
    }
    if (!opened) {
        cleanup();
        return;
    }
    for (;;) {
        bool hasSources = loop_->runFor(kRunLoopSlice);
        Lock lock(*this);
        std::int32_t used = 0;
        {
            std::lock_guard guard(buffersMutex_);
            used = buffersUsed_;
        }
        if (used == 0 && state_ == State::Playing && audioQueue_) {
            err_ = audioQueue_->pause();
            if (err_)
                failWithErrorCodeLocked(ErrorCode::AudioQueuePauseFailed);
            else
                setStateLocked(State::Buffering);
        }
        if (!hasSources || runLoopShouldExitLocked()) break;
    }
    cleanup();
}

void Vantor::cleanup() {
    std::unique_ptr<media::AudioQueue> queue;
    {
        Lock lock(*this);
        if (stream_) {
            stream_->close();
            stream_.reset();
        }
        loop_->setSources(0);
        if (audioFileStream_) {
            err_ = audioFileStream_->close();
            if (err_) failWithErrorCodeLocked(ErrorCode::FileStreamCloseFailed);
            audioFileStream_.reset();
        }
        queue = std::move(audioQueue_);
    }
    // Disposing waits for the queue's thread, whose callbacks take the lock: it is not held here.
    if (queue) {
        media::Status status = queue->dispose(true);
        if (status) {
            Lock lock(*this);
            err_ = status;
            failWithErrorCodeLocked(ErrorCode::AudioQueueDisposeFailed);
        }
        queue.reset();
    }
    Lock lock(*this);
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
    setStateLocked(State::Initialized);
}

// The stream player's audio side: creating the queue, handing buffers over (where the stream thread
// waits when all sixteen are queued) and the queue's callbacks on its own thread.
#include "media/AudioQueue.hpp"
#include "media/AudioStreamParser.hpp"
#include "platform/Log.hpp"
#include "playback/Vantor.hpp"
#include "playback/VantorLock.hpp"

#include <algorithm>

namespace {
using State = vantor::State;
using ErrorCode = vantor::ErrorCode;
} // namespace

// Called under the lock by handleAudioPackets. Both callbacks capture this and run on the queue's
// thread.
void Vantor::createQueueLocked() {
    media::Status status = 0;
    audioQueue_ = media::AudioQueue::newOutput(
        asbd_,
        [this](media::AudioQueue* q, media::AudioQueueBuffer* b) { handleBufferCompleteForQueue(q, b); },
        &status);
    if (!audioQueue_) {
        err_ = status;
        failWithErrorCodeLocked(ErrorCode::AudioQueueCreationFailed);
        return;
    }
    err_ = audioQueue_->addPropertyListener(media::AudioQueue::Property::IsRunning,
                                            [this](media::AudioQueue* q, media::AudioQueue::Property p) {
                                                handlePropertyChangeForQueue(q, std::uint32_t(p));
                                            });
    if (err_) {
        failWithErrorCodeLocked(ErrorCode::AudioQueueAddListenerFailed);
        return;
    }
    std::uint32_t size = 0;
    // The buffer size comes from the parser's packet size upper bound, then from its maximum
    // packet size, and falls back to 2048 when either call fails or gives zero.
    if (audioFileStream_->packetSizeUpperBound(&size) != media::status::Ok || size == 0) {
        if (audioFileStream_->maximumPacketSize(&size) != media::status::Ok || size == 0)
            size = kAQDefaultBufSize;
    }
    packetBufferSize_ = size;
    for (int i = 0; i < kNumAQBufs; ++i) {
        // All sixteen buffers get the same size; a failure on any one of them ends playback.
        err_ = audioQueue_->allocateBuffer(packetBufferSize_, &audioQueueBuffer_[std::size_t(i)]);
        if (err_) {
            failWithErrorCodeLocked(ErrorCode::AudioQueueBufferAllocationFailed);
            return;
        }
    }
    std::vector<std::uint8_t> cookie;
    if (audioFileStream_->magicCookieData(&cookie) == media::status::Ok && !cookie.empty())
        audioQueue_->setMagicCookie(cookie.data(), std::uint32_t(cookie.size()));
    // A volume set before the queue existed is applied now.
    applyVolumeToQueueLocked();
}

// Runs on the stream thread with the lock not held, because it may block below.
void Vantor::enqueueBuffer() {
    {
        Lock lock(*this);
        if (isFinishingLocked() || !stream_ || !audioQueue_) return;
        std::int32_t used = 0;
        {
            std::lock_guard guard(buffersMutex_);
            // The buffer is marked in use before it is queued, so a completion callback arriving
            // right after the enqueue finds the flag set.
            inuse_[fillBufferIndex_] = true;
            used = ++buffersUsed_;
        }
        auto* buffer = audioQueueBuffer_[fillBufferIndex_];
        buffer->audioDataByteSize = bytesFilled_;
        err_ = audioQueue_->enqueueBuffer(buffer, packetsFilled_,
                                          packetsFilled_ ? packetDescs_.data() : nullptr);
        if (err_) {
            failWithErrorCodeLocked(ErrorCode::AudioQueueEnqueueFailed);
            return;
        }
        // The queue starts once fifteen buffers are queued while waiting for data or buffering, or
        // at once in FlushingEOF, where fewer buffers hold the whole stream.
        if (((state_ == State::WaitingForData || state_ == State::Buffering) && used == kNumAQBufs - 1) ||
            state_ == State::FlushingEOF) {
            // When resuming from Buffering, the state goes straight to Playing. Otherwise
            // WaitingForQueueToStart is set before the start, so the running report can move it to
            // Playing.
            if (state_ == State::Buffering) {
                err_ = audioQueue_->start();
                if (err_) {
                    failWithErrorCodeLocked(ErrorCode::AudioQueueStartFailed);
                    return;
                }
                setStateLocked(State::Playing);
            } else {
                setStateLocked(State::WaitingForQueueToStart);
                err_ = audioQueue_->start();
                if (err_) {
                    failWithErrorCodeLocked(ErrorCode::AudioQueueStartFailed);
                    return;
                }
            }
        }
        // The fill index cycles through the ring: after buffer 15 comes buffer 0.
        fillBufferIndex_ = (fillBufferIndex_ + 1) % kNumAQBufs;
        bytesFilled_ = 0;
        packetsFilled_ = 0;
    }
    // All buffers queued: wait for the queue to hand one back, or for a stop or an error (which
    // set the finishing flag and signal the condition), so that a stop never waits on this thread.
    std::unique_lock guard(buffersMutex_);
    // The wait ends when the buffer to be filled next is free; another buffer coming back free is
    // not enough.
    bufferReadyCondition_.wait(guard, [this] { return !inuse_[fillBufferIndex_] || finishing_; });
}

// Runs on the queue's thread and touches only the buffer bookkeeping under buffersMutex_.
void Vantor::handleBufferCompleteForQueue(media::AudioQueue*, media::AudioQueueBuffer* buffer) {
    auto found = std::find(audioQueueBuffer_.begin(), audioQueueBuffer_.end(), buffer);
    // A buffer the player does not own fails playback, and the waiter is woken so it can see the
    // finishing flag.
    if (found == audioQueueBuffer_.end() || buffer == nullptr) {
        failWithErrorCode(ErrorCode::AudioQueueBufferMismatch);
        std::lock_guard guard(buffersMutex_);
        bufferReadyCondition_.notify_all();
        return;
    }
    std::lock_guard guard(buffersMutex_);
    auto index = std::size_t(found - audioQueueBuffer_.begin());
    // The flag check keeps buffersUsed_ from dropping twice when the same buffer is returned
    // twice.
    if (inuse_[index]) {
        inuse_[index] = false;
        --buffersUsed_;
    }
    bufferReadyCondition_.notify_all();
}

void Vantor::handlePropertyChangeForQueue(media::AudioQueue* queue, std::uint32_t propertyID) {
    Lock lock(*this);
    if (propertyID != std::uint32_t(media::AudioQueue::Property::IsRunning)) return;
    bool running = queue->isRunning();
    // A start is expected only after enqueueBuffer or handleEndOfStream has set
    // WaitingForQueueToStart.
    if (state_ == State::WaitingForQueueToStart && running) {
        setStateLocked(State::Playing);
    } else if (state_ == State::Stopping) {
        // Only the queue's report that it has stopped ends a stop; a start reported after a short
        // stream's end already set state 7 must not cut its audio off.
        if (!running) setStateLocked(State::Stopped);
    } else {
        // Any other combination is only logged and changes no state.
        platform::log("AudioQueue changed state in unexpected way.");
    }
}

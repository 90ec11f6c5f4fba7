/*
 * Keeps the process-wide audio session state (interruption listener, category, active flag) behind
 * one mutex. Each setter stores its value and returns true, and nothing here opens a device.
 */
#include "media/AudioSession.hpp"

namespace media {

// Never destroyed: a stream thread that is still starting when the process exits asks for it.
AudioSession& AudioSession::shared() {
    static auto* session = new AudioSession;
    return *session;
}

bool AudioSession::initialize(InterruptionListener listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
    return true;
}

bool AudioSession::setCategory(std::string category) {
    std::lock_guard lock(mutex_);
    category_ = std::move(category);
    return true;
}

bool AudioSession::setActive(bool active) {
    std::lock_guard lock(mutex_);
    active_ = active;
    return true;
}

std::string AudioSession::category() const {
    std::lock_guard lock(mutex_);
    return category_;
}

bool AudioSession::active() const {
    std::lock_guard lock(mutex_);
    return active_;
}

// The listener is copied under the lock and called after it is released, so a listener that calls
// initialize() or a setter does not deadlock on the non-recursive mutex.
void AudioSession::raiseInterruption(int state) {
    InterruptionListener listener;
    {
        std::lock_guard lock(mutex_);
        listener = listener_;
    }
    if (listener) listener(state);
}

// Always answers granted, synchronously on the caller's thread.
void AudioSession::requestRecordPermission(const std::function<void(bool granted)>& block) {
    if (block) block(true);
}

} // namespace media

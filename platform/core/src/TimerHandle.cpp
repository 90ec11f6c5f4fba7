/*
 * Cancels a timer through its shared state, running onCancel at most once, and reports whether the
 * timer may still fire.
 */
#include "TimerState.hpp"

namespace platform {

void TimerHandle::cancel() {
    if (!state_) return;
    if (state_->cancelled.exchange(true)) return;
    if (state_->onCancel) {
        auto onCancel = std::move(state_->onCancel);
        state_->onCancel = nullptr;
        onCancel();
    }
}

bool TimerHandle::active() const {
    return state_ && !state_->cancelled && !state_->finished;
}

} // namespace platform

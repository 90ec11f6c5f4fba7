/*
 * Gives a request a one-shot outcome: State records under its mutex whether the request was
 * cancelled or finished, and whichever of deliver() and cancel() comes first wins while the other
 * does nothing. attach() ties the state to its transfer and worker so that cancel() can stop the
 * transfer. postResponse() moves delivery onto the main loop.
 */
#include "RequestState.hpp"
#include "platform/RunLoop.hpp"

namespace net {

void RequestHandle::cancel() {
    if (state_) state_->cancel();
}

bool RequestHandle::active() const {
    return state_ && state_->active();
}

void RequestHandle::State::deliver(const HttpResponse& response) {
    Completion done;
    {
        std::lock_guard lock(mutex);
        // The completion is moved out and run outside the lock, so it may call cancel() or
        // active() without deadlocking.
        if (cancelled || finished) return;
        finished = true;
        done = std::move(completion);
    }
    if (done) done(response);
}

void RequestHandle::State::cancel() {
    Completion dropped; // released outside the lock: it may own objects whose destructors cancel
    std::shared_ptr<curl::Transfer> running;
    curl::Worker* owner = nullptr;
    {
        std::lock_guard lock(mutex);
        if (cancelled || finished) return;
        cancelled = true;
        dropped = std::move(completion);
        // The transfer is held weakly; once the worker has let go of it, lock() returns null and
        // only the flag is set.
        running = transfer.lock();
        owner = worker;
    }
    if (running && owner) owner->cancel(std::move(running));
}

bool RequestHandle::State::active() const {
    std::lock_guard lock(mutex);
    return !cancelled && !finished;
}

void RequestHandle::State::attach(std::shared_ptr<curl::Transfer> running, curl::Worker& owner) {
    std::lock_guard lock(mutex);
    transfer = running;
    worker = &owner;
}

void postResponse(const std::shared_ptr<RequestHandle::State>& state, HttpResponse response) {
    platform::post([state, response = std::move(response)] { state->deliver(response); });
}

} // namespace net

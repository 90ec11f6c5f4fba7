#pragma once
// Shared by a request's handle, its transfer and the task that delivers its response.

#include "net/HttpResponse.hpp"
#include "net/RequestHandle.hpp"
#include "net/curl/Worker.hpp"

#include <functional>
#include <memory>
#include <mutex>

namespace net {

struct RequestHandle::State {
    using Completion = std::function<void(const HttpResponse&)>;

    explicit State(Completion done)
        : completion(std::move(done)) {}

    // Main thread: runs the completion unless the request was cancelled.
    void deliver(const HttpResponse& response);
    void cancel();
    bool active() const;
    void attach(std::shared_ptr<curl::Transfer> running, curl::Worker& owner);

    mutable std::mutex mutex;
    bool cancelled = false;
    bool finished = false;
    Completion completion;
    std::weak_ptr<curl::Transfer> transfer;
    curl::Worker* worker = nullptr;
};

// Posts the response to the main loop, where it reaches the completion unless cancelled first.
void postResponse(const std::shared_ptr<RequestHandle::State>& state, HttpResponse response);

} // namespace net

#pragma once
// Cancels a request. Copies share one request; a default handle cancels nothing. Once cancel()
// has returned on the main thread, the request calls nothing more.

#include <memory>

namespace net {

class RequestHandle {
public:
    struct State;
    RequestHandle() = default;
    explicit RequestHandle(std::shared_ptr<State> state)
        : state_(std::move(state)) {}

    void cancel();
    // Neither finished (its completion has run) nor cancelled.
    bool active() const;

private:
    std::shared_ptr<State> state_;
};

} // namespace net

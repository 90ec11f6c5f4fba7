#pragma once
// A running artwork chain (or a single link or download) of the artwork loader. Copies share one
// run; a default handle cancels nothing. Main thread only.

#include "net/RequestHandle.hpp"
#include "platform/RunLoop.hpp"

#include <memory>
#include <vector>

class KRImageChain {
public:
    struct Run {
        bool cancelled = false;
        platform::TimerHandle nextLink;
        std::vector<net::RequestHandle> requests;
    };

    KRImageChain() = default;
    explicit KRImageChain(std::shared_ptr<Run> run)
        : run_(std::move(run)) {}

    // Aborts the downloads, drops the links not yet started, and calls no completion after this.
    void cancel();
    bool cancelled() const { return run_ && run_->cancelled; }

private:
    std::shared_ptr<Run> run_;
};

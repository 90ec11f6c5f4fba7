#pragma once
// Delivers analytics hits to the collector over HTTP: hits wait in a bounded queue and go out as
// JSON batches, one request at a time. A failed batch is tried again after a growing pause, a
// bounded number of times; when the queue is full the oldest hits make room. Main thread only.

#include "net/HttpClient.hpp"
#include "platform/RunLoop.hpp"
#include "radio/app/AnalyticsSink.hpp"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

namespace analytics {

class HttpHitSink : public HitSink, public std::enable_shared_from_this<HttpHitSink> {
public:
    // A day of a listener's hits is a few hundred; beyond this the collector has been away long
    // enough that the oldest hits matter least.
    static constexpr std::size_t MaxQueuedHits = 2000;
    // Hits in one request: keeps a request small enough for any collector's body limit.
    static constexpr std::size_t MaxBatchHits = 100;
    // Attempts of one batch before it is given up, and the pause before the first retry (doubled
    // each time: 5, 10, 20, 40 s).
    static constexpr int MaxAttempts = 5;
    static constexpr platform::Seconds FirstRetryDelay = 5;
    static constexpr double RequestTimeout = 20;

    // collectorAddress: the whole address batches are posted to.
    explicit HttpHitSink(std::string collectorAddress, std::shared_ptr<net::HttpClient> client = {});
    ~HttpHitSink() override;

    void deliver(const std::vector<Hit>& batch) override;

    std::size_t queuedHits() const { return queue_.size(); }
    std::size_t droppedHits() const { return dropped_; }
    bool requestInFlight() const { return inFlight_; }

    // The body of one batch: {"hits":[{...},...]}.
    static std::string batchBody(const std::deque<Hit>& hits, std::size_t count);

private:
    void sendNext();
    void finished(std::size_t count, bool ok);

    std::string address_;
    std::shared_ptr<net::HttpClient> client_;
    std::deque<Hit> queue_;
    std::size_t dropped_ = 0;
    int attempts_ = 0; // of the batch at the front
    bool inFlight_ = false;
    net::RequestHandle request_;
    platform::TimerHandle retry_;
};

} // namespace analytics

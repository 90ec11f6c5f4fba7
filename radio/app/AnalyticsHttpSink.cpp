/*
 * Sends hits to a collector address as JSON batches of at most MaxBatchHits, one request at a
 * time, from a bounded queue. A batch stays at the front of the queue while its request runs. Once
 * it succeeds, or has failed MaxAttempts times, it is removed by count. Between failures, a
 * doubling delay passes before the same front batch is sent again. deliver adds hits and starts
 * sending; finished and the retry timer carry it on.
 */
#include "radio/app/AnalyticsHttpSink.hpp"

#include "platform/Log.hpp"
#include "platform/ThreadCheck.hpp"

#include <algorithm>
#include <cmath>

namespace analytics {

HttpHitSink::HttpHitSink(std::string collectorAddress, std::shared_ptr<net::HttpClient> client)
    : address_(std::move(collectorAddress))
    , client_(client ? std::move(client) : std::make_shared<net::HttpClient>()) {}

HttpHitSink::~HttpHitSink() {
    request_.cancel();
    retry_.cancel();
}

void HttpHitSink::deliver(const std::vector<Hit>& batch) {
    platform::assertMainThread();
    for (const Hit& hit : batch) {
        if (queue_.size() == MaxQueuedHits) {
            // The front batch may be on the wire; it is finished by count, so dropping from the
            // front while a request runs would drop the wrong hits. Drop the oldest unsent one.
            const std::size_t sent = inFlight_ ? std::min(queue_.size(), MaxBatchHits) : 0;
            // When the whole queue is the batch on the wire, nothing can be dropped, and the rest
            // of this delivery is not queued.
            if (sent == queue_.size()) break;
            queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(sent));
            ++dropped_;
        }
        queue_.push_back(hit);
    }
    // Logs at the 1st, 101st and 201st dropped hit, and so on.
    if (dropped_ && dropped_ % 100 == 1)
        platform::logf("Analytics: queue full, %zu oldest hits dropped", dropped_);
    sendNext();
}

std::string HttpHitSink::batchBody(const std::deque<Hit>& hits, std::size_t count) {
    platform::Array list;
    list.reserve(count);
    for (std::size_t i = 0; i < count && i < hits.size(); ++i)
        list.emplace_back(hits[i].fields);
    return platform::Value(platform::Dictionary{{"hits", platform::Value(std::move(list))}}).toJson();
}

void HttpHitSink::sendNext() {
    if (inFlight_ || retry_.active() || queue_.empty()) return;
    const std::size_t count = std::min(queue_.size(), MaxBatchHits);
    inFlight_ = true;
    std::weak_ptr<HttpHitSink> weak = weak_from_this();
    request_ = client_->get({.url = address_,
                             .timeout = RequestTimeout,
                             .headers = {{"Content-Type", "application/json"}},
                             .body = batchBody(queue_, count)},
                            [weak, count](const net::HttpResponse& response) {
                                // The callback carries the count that was sent, so finished
                                // removes exactly those hits even if more arrived meanwhile.
                                if (auto self = weak.lock()) self->finished(count, response.ok());
                            });
}

void HttpHitSink::finished(std::size_t count, bool ok) {
    platform::assertMainThread();
    inFlight_ = false;
    if (ok || ++attempts_ >= MaxAttempts) {
        if (!ok) platform::logf("Analytics: collector unreachable, %zu hits given up", count);
        queue_.erase(queue_.begin(),
                     queue_.begin() + static_cast<std::ptrdiff_t>(std::min(count, queue_.size())));
        attempts_ = 0;
        sendNext();
        return;
    }
    // With attempts_ at 1, 2 and 3, the delay is FirstRetryDelay times 1, 2 and 4.
    const platform::Seconds delay = FirstRetryDelay * std::pow(2.0, attempts_ - 1);
    platform::logf("Analytics: delivery failed, retry %d in %.0f s", attempts_, delay);
    std::weak_ptr<HttpHitSink> weak = weak_from_this();
    retry_ = platform::RunLoop::main().after(delay, [weak] {
        if (auto self = weak.lock()) {
            // The handle is cleared before sendNext, whose early return tests retry_.active().
            self->retry_ = {};
            self->sendNext();
        }
    });
}

} // namespace analytics

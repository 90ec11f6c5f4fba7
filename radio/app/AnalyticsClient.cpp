/*
 * Queues hits from trackers and passes them in batches to the sink, either by hand through
 * dispatch() or from one main-loop timer. The timer runs on a grid of whole dispatch intervals
 * counted from the moment the interval was set. It is set only while hits are queued and no timer
 * is pending. Each dispatch empties the queue, so the next enqueue sets the next timer. The shared
 * instance comes from platform::SharedInstance and starts with a log sink.
 */
#include "radio/app/AnalyticsClient.hpp"

#include "platform/Log.hpp"
#include "platform/SharedInstance.hpp"
#include "platform/ThreadCheck.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace analytics {

Client& Client::shared() {
    return platform::SharedInstance<Client>::get();
}

void Client::resetShared() {
    platform::SharedInstance<Client>::reset();
}

Client::Client()
    : sink_(std::make_shared<LogHitSink>()) {}

Client::~Client() {
    timer_.cancel();
}

std::shared_ptr<Tracker> Client::trackerWithTrackingId(std::string trackingId) {
    platform::assertMainThread();
    // An empty id is only logged; the tracker is still made.
    if (trackingId.empty()) platform::log("Analytics: no tracking id is set; hits carry an empty one");
    auto tracker = std::make_shared<Tracker>(std::move(trackingId), weak_from_this());
    if (!defaultTracker_) defaultTracker_ = tracker;
    return tracker;
}

void Client::setDispatchInterval(platform::Seconds interval) {
    platform::assertMainThread();
    timer_.cancel();
    timer_ = {};
    dispatchInterval_ = interval;
    // Restarts the grid: with an interval of 30, dispatches fall 30, 60 and 90 s after this call.
    dispatchOrigin_ = platform::RunLoop::main().monotonic();
    lastTick_ = 0;
    scheduleDispatch();
}

void Client::scheduleDispatch() {
    if (dispatchInterval_ <= 0 || queue_.empty() || timer_.active()) return;
    platform::RunLoop& loop = platform::RunLoop::main();
    const double elapsed = loop.monotonic() - dispatchOrigin_;
    // The next whole interval after now, as a timer repeating since the origin would have fired.
    const long tick =
        std::max(lastTick_ + 1, static_cast<long>(std::floor(elapsed / dispatchInterval_ + 1e-9)) + 1);
    std::weak_ptr<Client> weak = weak_from_this();
    timer_ = loop.after(tick * dispatchInterval_ - elapsed, [weak, tick] {
        auto client = weak.lock();
        if (!client) return;
        client->lastTick_ = tick;
        client->dispatch();
    });
}

void Client::setSink(std::shared_ptr<HitSink> sink) {
    platform::assertMainThread();
    sink_ = std::move(sink);
}

void Client::enqueue(Hit hit) {
    platform::assertMainThread();
    // Beyond MaxQueuedHits, the oldest hit goes first.
    if (queue_.size() >= MaxQueuedHits) {
        queue_.pop_front();
        if (logLevel_ > 0) platform::log("Analytics: queue full, oldest hit dropped");
    }
    queue_.push_back(std::move(hit));
    scheduleDispatch();
}

void Client::dispatch() {
    platform::assertMainThread();
    // A dispatch by hand leaves the timer nothing to do.
    timer_.cancel();
    timer_ = {};
    if (queue_.empty()) return;
    // The queue is emptied before the sink runs, so hits enqueued during delivery start a new
    // batch; with no sink, the batch is discarded.
    std::vector<Hit> batch(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    queue_.clear();
    if (logLevel_ > 0) platform::logf("Analytics: dispatching %zu hits", batch.size());
    if (sink_) sink_->deliver(batch);
}

} // namespace analytics

#include "radio/app/AnalyticsClient.hpp"

#include "platform/Log.hpp"
#include "platform/SharedInstance.hpp"
#include "platform/ThreadCheck.hpp"
#include "platform/WeakCall.hpp"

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
    if (trackingId.empty()) platform::log("Analytics: no tracking id is set; hits carry an empty one");
    auto tracker = std::make_shared<Tracker>(std::move(trackingId), weak_from_this());
    if (!defaultTracker_) defaultTracker_ = tracker;
    return tracker;
}

void Client::setDispatchInterval(platform::Seconds interval) {
    platform::assertMainThread();
    timer_.cancel();
    dispatchInterval_ = interval;
    if (interval <= 0) return;
    timer_ = platform::RunLoop::main().every(interval, platform::weakCall(this, &Client::dispatch));
}

void Client::setSink(std::shared_ptr<HitSink> sink) {
    platform::assertMainThread();
    sink_ = std::move(sink);
}

void Client::enqueue(Hit hit) {
    platform::assertMainThread();
    if (queue_.size() >= MaxQueuedHits) {
        queue_.pop_front();
        if (logLevel_ > 0) platform::log("Analytics: queue full, oldest hit dropped");
    }
    queue_.push_back(std::move(hit));
}

void Client::dispatch() {
    platform::assertMainThread();
    if (queue_.empty()) return;
    std::vector<Hit> batch(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    queue_.clear();
    if (logLevel_ > 0) platform::logf("Analytics: dispatching %zu hits", batch.size());
    if (sink_) sink_->deliver(batch);
}

} // namespace analytics

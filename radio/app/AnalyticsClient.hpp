#pragma once
// Our analytics client: trackers hand it hits, it queues them and delivers them in batches to its
// sink every dispatch interval, on the interval's grid from the moment it was set. Only a dispatch
// with hits queued wakes the main loop: an idle client sets no timer. Main thread only.

#include "platform/RunLoop.hpp"
#include "radio/app/AnalyticsSink.hpp"
#include "radio/app/AnalyticsTracker.hpp"

#include <cstddef>
#include <deque>
#include <memory>

namespace analytics {

class Client : public std::enable_shared_from_this<Client> {
public:
    // Hits kept while nothing dispatches; the oldest go first, so a client that was never told a
    // dispatch interval cannot grow without bound.
    static constexpr std::size_t MaxQueuedHits = 1000;

    static Client& shared();
    // Tests: drops the shared client (its timer and queue) so the next shared() makes a fresh one.
    static void resetShared();

    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // 0 logs nothing of the client's own doings; higher levels log each dispatch.
    void setLogLevel(int level) { logLevel_ = level; }
    int logLevel() const { return logLevel_; }
    // The first tracker made becomes the default tracker.
    std::shared_ptr<Tracker> trackerWithTrackingId(std::string trackingId);
    std::shared_ptr<Tracker> defaultTracker() const { return defaultTracker_; }
    void setDefaultTracker(std::shared_ptr<Tracker> tracker) { defaultTracker_ = std::move(tracker); }
    // Seconds between dispatches; 0 or less stops the automatic dispatch.
    void setDispatchInterval(platform::Seconds interval);
    platform::Seconds dispatchInterval() const { return dispatchInterval_; }
    void setSink(std::shared_ptr<HitSink> sink);

    void enqueue(Hit hit);
    // Delivers every queued hit to the sink now.
    void dispatch();
    std::size_t queuedHits() const { return queue_.size(); }

private:
    void scheduleDispatch();

    int logLevel_ = 1;
    platform::Seconds dispatchInterval_ = 0;
    // The monotonic moment the interval was set, and the last whole interval since then that dispatched.
    platform::Seconds dispatchOrigin_ = 0;
    long lastTick_ = 0;
    platform::TimerHandle timer_;
    std::shared_ptr<Tracker> defaultTracker_;
    std::shared_ptr<HitSink> sink_;
    std::deque<Hit> queue_;
};

} // namespace analytics

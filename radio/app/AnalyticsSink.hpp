#pragma once
// Where the analytics client delivers its queued hits. The service itself is outside the program;
// the default sink writes each hit as a log line so that usage reports stay visible and local.

#include "radio/app/AnalyticsHit.hpp"

#include <vector>

namespace analytics {

// Called on the main thread with the hits queued since the last dispatch, oldest first.
class HitSink {
public:
    virtual ~HitSink() = default;
    virtual void deliver(const std::vector<Hit>& batch) = 0;
};

class LogHitSink : public HitSink {
public:
    void deliver(const std::vector<Hit>& batch) override;
};

} // namespace analytics

#pragma once
// A tracker of one analytics property: it stamps its tracking identifier and its own fields (the
// screen name) into every hit it sends and hands the hit to its client's queue.

#include "radio/app/AnalyticsHit.hpp"

#include <memory>
#include <string>

namespace analytics {

class Client;

class Tracker {
public:
    Tracker(std::string trackingId, std::weak_ptr<Client> client);

    const std::string& trackingId() const { return trackingId_; }
    // A field carried by every later hit that does not set it itself; a null value removes it.
    void set(std::string_view field, platform::Value value);
    const platform::Value& get(std::string_view field) const;
    void send(Hit hit);

private:
    std::string trackingId_;
    std::weak_ptr<Client> client_;
    platform::Dictionary fields_;
};

} // namespace analytics

/*
 * Keeps a tracker's default fields and stamps them, with its tracking identifier, into each hit
 * before queueing it on the client, if that client still exists.
 */
#include "radio/app/AnalyticsTracker.hpp"

#include "radio/app/AnalyticsClient.hpp"

namespace analytics {

Tracker::Tracker(std::string trackingId, std::weak_ptr<Client> client)
    : trackingId_(std::move(trackingId))
    , client_(std::move(client)) {}

void Tracker::set(std::string_view name, platform::Value value) {
    if (value.isNull())
        fields_.erase(std::string(name));
    else
        fields_[std::string(name)] = std::move(value);
}

const platform::Value& Tracker::get(std::string_view name) const {
    auto it = fields_.find(name);
    return it == fields_.end() ? platform::Value::null() : it->second;
}

void Tracker::send(Hit hit) {
    // try_emplace leaves alone any field the hit set itself, while the tracking identifier below
    // always overwrites the hit's own.
    for (const auto& [name, value] : fields_)
        hit.fields.try_emplace(name, value);
    hit.fields[field::TrackingId] = trackingId_;
    if (auto client = client_.lock()) client->enqueue(std::move(hit));
}

} // namespace analytics

#pragma once
// Builds a channel's timeline from the poller's latest elements and fetches its past elements from
// the metadata service. Keeps no state between requests.

#include "platform/Value.hpp"
#include "radio/onair/KRTimeline.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class KROnAirTimelineParser {
public:
    using TimelineBlock = std::function<void(const std::shared_ptr<KRTimeline>&)>;

    static constexpr double PastElementsLookAheadMinutes = 20;

    // Answers before returning.
    void requestTimelineForChannelID(std::int32_t channelId, const TimelineBlock& completion) const;
    // Answers once, later, on the main thread: with the past entries (empty when the body cannot be
    // read), or with no timeline when the request fails or the answer carries no data.
    void requestPastElementsForChannelID(std::int32_t channelId, std::optional<platform::Moment> fromTime,
                                         TimelineBlock completion) const;
};

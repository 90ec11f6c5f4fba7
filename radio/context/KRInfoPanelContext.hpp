#pragma once
// One element as the info panel and the content views show it: its channel, kind, texts, start,
// whether it is on air, and the content dictionary its sections read. Made and configured on the
// main thread, then only read (the info panel may read it from a background queue).
//
// Its identity text decides whether two contexts show the same element: a song by its music id
// (by artist and title when it has none), anything else by kind and programme text, and by kind
// and start when it has no programme text. A context made from the playing programme info carries
// a programme text only for news with entries; one made from a timeline entry carries the entry's.

#include "platform/Value.hpp"
#include "radio/onair/KRProgramInfo.hpp"
#include "radio/onair/KRTimelineItem.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class KRInfoPanelContext {
public:
    std::optional<std::string> channelName; // nullopt when no channel has channelId
    std::int32_t channelId = 0;
    std::string elementType;
    std::string artistName;
    std::string title;
    std::string program;
    std::optional<platform::Moment> startTime;
    std::int32_t playState = 0; // KRProgramElement::PlayStateOnAir or PlayStatePlayed
    platform::Dictionary contentDict;
    std::function<void()> contentLoadedBlock;

    void configureFromProgramInfo(const KRProgramInfo& info);
    void configureFromTimelineItem(const KRTimelineItem& item);

    std::string uidString() const;
    bool equals(const KRInfoPanelContext& other) const { return uidString() == other.uidString(); }
    // "HH:mm" of the start in the local zone; "00:00" without one.
    std::string startTimeText() const;
    // A programme info for the channel strip's past-content display: type, artist, title, music id,
    // parent programme and programme info; no image, channel id or start time.
    std::shared_ptr<KRProgramInfo> programInfo() const;
    std::string description() const;
};

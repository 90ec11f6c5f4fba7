#pragma once
// Orders timeline entries by when they started, since the services promise no order of their own.

#include "radio/onair/KRTimeline.hpp"

#include <optional>

// Oldest first; entries without a start keep their order after the others. Null entries go.
void sortByStartTime(KRTimelineItemList& items);
// The entry that started first among the entries of both lists; nullptr when none has a start.
std::shared_ptr<KRTimelineItem> earliestEntry(const KRTimelineItemList& a, const KRTimelineItemList& b);
// Its start; nullopt when none has one.
std::optional<platform::Moment> earliestStart(const KRTimelineItemList& a, const KRTimelineItemList& b);

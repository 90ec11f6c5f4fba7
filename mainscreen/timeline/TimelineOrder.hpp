#pragma once
// Orders timeline entries by when they started, since the services promise no order of their own,
// and arranges a channel's timeline as both main screens show it.

#include "radio/onair/KRTimeline.hpp"

#include <optional>

// Where the entries without a start stand: before the others (taken for the oldest) or after them.
enum class Undated { First, Last };
// Oldest first; entries without a start keep their order among themselves, before or after the
// others. Null entries go.
void sortByStartTime(KRTimelineItemList& items, Undated undated = Undated::Last);
// The timeline's entries ordered by their start, without the programme entries, which only frame the
// songs; the newest entry stays whatever it is, as it is what plays now. A timeline that keeps its
// stored order (the virtual podcast channel) stays as it stands. Arranges the timeline's own entries,
// so that a later merge starts from them, and returns them.
const KRTimelineItemList& arrangeForDisplay(KRTimeline& timeline, Undated undated);
// The entry that started first among the entries of both lists; nullptr when none has a start.
std::shared_ptr<KRTimelineItem> earliestEntry(const KRTimelineItemList& a, const KRTimelineItemList& b);
// Its start; nullopt when none has one.
std::optional<platform::Moment> earliestStart(const KRTimelineItemList& a, const KRTimelineItemList& b);

#pragma once
// A channel's timeline: its entries in display order, with the lookup and merge rules.

#include "radio/onair/KRTimelineItem.hpp"

#include <atomic>
#include <memory>
#include <vector>

using KRTimelineItemList = std::vector<std::shared_ptr<KRTimelineItem>>;

class KRTimeline {
public:
    KRTimeline() { items.reserve(16); }

    KRTimelineItemList items;
    bool noSortOrFilter = false; // the virtual podcast channel keeps its stored order
    std::atomic<bool> requestedTimeline{false};

    // The first entry that, asked equals() with item, answers yes.
    std::shared_ptr<KRTimelineItem> containsTimelineItem(const KRTimelineItem& item) const;
    // Yes when item, asked equals() with some entry, answers yes.
    bool existsInCurrentElements(const KRTimelineItem& item) const;
    // The new past items (those without an equal entry) in reverse order, then the entries.
    KRTimelineItemList itemsMergedWithPastElements(const KRTimelineItemList& pastItems) const;
    bool needsTimelineRequest() const { return true; }
};

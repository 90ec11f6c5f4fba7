/*
 * Finds entries with the receiver-decided equals() and merges past items ahead of the current
 * entries. The two lookups ask in opposite directions, so an entry with only a title is found for
 * any item with that title, but not the other way round.
 */
#include "radio/onair/KRTimeline.hpp"

std::shared_ptr<KRTimelineItem> KRTimeline::containsTimelineItem(const KRTimelineItem& item) const {
    for (const auto& entry : items) {
        if (entry->equals(item)) return entry;
    }
    return nullptr;
}

bool KRTimeline::existsInCurrentElements(const KRTimelineItem& item) const {
    for (const auto& entry : items) {
        if (item.equals(*entry)) return true;
    }
    return false;
}

KRTimelineItemList KRTimeline::itemsMergedWithPastElements(const KRTimelineItemList& pastItems) const {
    KRTimelineItemList merged;
    merged.reserve(pastItems.size() + items.size());
    // Example: past [a, b, c], where some entry equals b, gives [c, a] followed by the entries;
    // null past items are dropped.
    for (auto past = pastItems.rbegin(); past != pastItems.rend(); ++past) {
        if (*past && !containsTimelineItem(**past)) merged.push_back(*past);
    }
    merged.insert(merged.end(), items.begin(), items.end());
    return merged;
}

/*
 * Sorts timeline entries by their start, drops programme entries before display, and finds the
 * earliest start across two lists. arrangeForDisplay sorts the timeline's own list in place before
 * it prunes, so the order it returns is the stored one.
 */
#include "mainscreen/timeline/TimelineOrder.hpp"

#include "platform/Log.hpp"

#include <algorithm>

void sortByStartTime(KRTimelineItemList& items, Undated undated) {
    std::erase(items, nullptr);
    std::stable_sort(items.begin(), items.end(), [undated](const auto& a, const auto& b) {
        if (!a->startTime && !b->startTime) return false;
        if (a->startTime && b->startTime) return *a->startTime < *b->startTime;
        // One of the two has no start.
        return (undated == Undated::First) == !a->startTime;
    });
}

const KRTimelineItemList& arrangeForDisplay(KRTimeline& timeline, Undated undated) {
    if (timeline.noSortOrFilter) return timeline.items;
    auto& items = timeline.items;
    sortByStartTime(items, undated);
    // Signed indexes: a list of none or one entry has nothing before its newest.
    for (long i = long(items.size()) - 2; i >= 0; --i) {
        // Walking backwards, each erase shifts only entries already visited, and the last entry is
        // never visited.
        if (items[size_t(i)]->elementType != "Program") continue;
        platform::logf("Removing timeline program element %s", items[size_t(i)]->description().c_str());
        items.erase(items.begin() + i);
    }
    return items;
}

std::shared_ptr<KRTimelineItem> earliestEntry(const KRTimelineItemList& a, const KRTimelineItemList& b) {
    std::shared_ptr<KRTimelineItem> earliest;
    // The strict comparison keeps the first entry found on a tie, so a's entries win over b's.
    for (const auto* list : {&a, &b})
        for (const auto& item : *list)
            if (item && item->startTime && (!earliest || *item->startTime < *earliest->startTime))
                earliest = item;
    return earliest;
}

std::optional<platform::Moment> earliestStart(const KRTimelineItemList& a, const KRTimelineItemList& b) {
    auto earliest = earliestEntry(a, b);
    return earliest ? earliest->startTime : std::nullopt;
}

#include "mainscreen/timeline/TimelineOrder.hpp"

#include <algorithm>

void sortByStartTime(KRTimelineItemList& items) {
    std::erase(items, nullptr);
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        if (!a->startTime || !b->startTime) return a->startTime.has_value() && !b->startTime;
        return *a->startTime < *b->startTime;
    });
}

std::shared_ptr<KRTimelineItem> earliestEntry(const KRTimelineItemList& a, const KRTimelineItemList& b) {
    std::shared_ptr<KRTimelineItem> earliest;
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

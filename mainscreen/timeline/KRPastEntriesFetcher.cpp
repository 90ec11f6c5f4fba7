/*
 * Older entries are asked one request at a time: request works out the moment to ask from, marks a
 * request out and tells the screen, and the provider's answer comes back through arrived, which
 * clears the mark and hands on only the entries the channel's current elements lack. The answer
 * callback holds the fetcher weakly and the channel strongly, so an answer for a fetcher that is
 * gone is dropped, and the channel stays the one asked for.
 */
#include "mainscreen/timeline/KRPastEntriesFetcher.hpp"

#include "mainscreen/timeline/TimelineOrder.hpp"
#include "platform/Dates.hpp"
#include "platform/Log.hpp"
#include "platform/ThreadCheck.hpp"
#include "radio/onair/KROnAirTimelineParser.hpp"

std::shared_ptr<KRPastEntriesFetcher> KRPastEntriesFetcher::make(Screen screen) {
    return std::make_shared<KRPastEntriesFetcher>(std::move(screen));
}

std::optional<platform::Moment> KRPastEntriesFetcher::referenceMoment(const KRChannelInfo& channel) {
    // With no stored timeline, only the past entries are searched.
    const KRTimelineItemList stored = channel.timeLine ? channel.timeLine->items : KRTimelineItemList{};
    auto first = earliestEntry(channel.pastElements().value_or(KRTimelineItemList{}), stored);
    platform::logf("First entry = %s", first ? first->description().c_str() : "(none)");
    if (!first) return std::nullopt;
    return platform::addMinutes(*first->startTime, -KROnAirTimelineParser::PastElementsLookAheadMinutes);
}

bool KRPastEntriesFetcher::merge(KRChannelInfo& channel, const KRTimelineItemList& entries) {
    bool added = false;
    for (const auto& item : entries)
        added = channel.addPastElement(item) || added;
    return added;
}

bool KRPastEntriesFetcher::request(const std::shared_ptr<KRChannelInfo>& channel,
                                   KRChannelProviderProtocol& provider) {
    platform::assertMainThread();
    if (!channel) return false;
    if (inFlight_) {
        platform::log("Older entries already requested");
        return false;
    }
    const std::optional<platform::Moment> from = referenceMoment(*channel);
    // Set before the provider is called: an answer given within the call clears it in arrived, and
    // setting it after the call would leave it set.
    inFlight_ = true;
    if (screen_.asked) screen_.asked(channel);
    std::weak_ptr<KRPastEntriesFetcher> weak = weak_from_this();
    provider.requestPastElementsForChannel(channel, from,
                                           [weak, channel](const std::shared_ptr<KRTimeline>& timeline) {
                                               if (auto self = weak.lock()) self->arrived(channel, timeline);
                                           });
    return true;
}

void KRPastEntriesFetcher::arrived(const std::shared_ptr<KRChannelInfo>& channel,
                                   const std::shared_ptr<KRTimeline>& timeline) {
    platform::assertMainThread();
    // Cleared on every answer, failed or not, so the next request can go out.
    inFlight_ = false;
    if (!timeline) {
        if (screen_.failed) screen_.failed(channel);
        return;
    }
    platform::logf("Got past elements timeline: %d entries", int(timeline->items.size()));
    KRTimelineItemList fresh;
    for (const auto& item : timeline->items) {
        if (!item) continue;
        platform::logf("TL: %s", item->description().c_str());
        if (channel->timeLine && channel->timeLine->existsInCurrentElements(*item)) continue;
        fresh.push_back(item);
    }
    if (screen_.answered) screen_.answered(channel, *timeline, fresh);
}

#pragma once
// The older entries of a channel, fetched when the listener reaches the oldest end of its timeline:
// one request at a time, asked from before the oldest entry the channel holds, and the answer's
// entries that the channel does not hold yet handed to the screen, which merges them into the
// channel (an answer after a channel change still belongs to the channel it was asked for). Every
// request answers, with no timeline when it fails (within the HTTP client's own time-out), so the
// in-flight flag needs no timer of its own. Main thread only.

#include "radio/catalogue/KRChannelProviderProtocol.hpp"
#include "radio/onair/KRTimeline.hpp"

#include <functional>
#include <memory>
#include <optional>

class KRPastEntriesFetcher : public std::enable_shared_from_this<KRPastEntriesFetcher> {
public:
    using ChannelBlock = std::function<void(const std::shared_ptr<KRChannelInfo>& channel)>;
    // fresh: the answer's entries that the channel's stored timeline does not hold, in its order.
    using AnswerBlock = std::function<void(const std::shared_ptr<KRChannelInfo>& channel,
                                           const KRTimeline& answer, const KRTimelineItemList& fresh)>;
    struct Screen {
        ChannelBlock asked;   // the request went out
        ChannelBlock failed;  // it answered with no timeline
        AnswerBlock answered; // it answered
    };
    static std::shared_ptr<KRPastEntriesFetcher> make(Screen screen);
    explicit KRPastEntriesFetcher(Screen screen)
        : screen_(std::move(screen)) {}

    // The moment to ask from. The service answers the entries that end before the moment plus its
    // look-ahead: asked from the oldest entry held, it would answer only entries already held, so
    // the moment lies that much before the oldest start among the channel's past and stored
    // entries. nullopt (the service asks from now) when none has a start.
    static std::optional<platform::Moment> referenceMoment(const KRChannelInfo& channel);
    // Offers the entries to the channel's past entries; true when at least one was new to it.
    static bool merge(KRChannelInfo& channel, const KRTimelineItemList& entries);

    // False when no channel is given or a request is still out.
    bool request(const std::shared_ptr<KRChannelInfo>& channel, KRChannelProviderProtocol& provider);
    bool inFlight() const { return inFlight_; }

private:
    void arrived(const std::shared_ptr<KRChannelInfo>& channel, const std::shared_ptr<KRTimeline>& timeline);

    Screen screen_;
    bool inFlight_ = false;
};

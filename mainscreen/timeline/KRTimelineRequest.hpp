#pragma once
// A main screen's request for a channel's timeline after a channel or track change: it goes out only
// for the very channel object the screen shows or for the on-demand player's podcast channel, which
// the player answers itself; the catalogue answers the others. Both answer before the request
// returns. Main thread only.

#include "radio/catalogue/KRChannelProviderProtocol.hpp"

#include <memory>

class KRTimelineRequest {
public:
    static bool isVirtualChannel(const std::shared_ptr<KRChannelInfo>& channel);
    // Whether a request for `channel` goes on, with the screen's selected channel (logs the request).
    static bool accepts(const std::shared_ptr<KRChannelInfo>& channel,
                        const std::shared_ptr<KRChannelInfo>& selected);
    // Asks whoever answers for the channel: the on-demand player, else `provider`.
    void send(const std::shared_ptr<KRChannelInfo>& channel, KRChannelProviderProtocol& provider,
              KRChannelProviderProtocol::TimelineBlock completion);
    // Set only while a request is being answered.
    bool processing() const { return processing_; }

private:
    bool processing_ = false;
};

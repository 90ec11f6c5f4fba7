/*
 * Decides whether a main screen's timeline request goes on and where it goes: the on-demand player
 * answers for its own virtual channel, and the given provider answers for every other. Channels
 * are compared by pointer identity throughout.
 */
#include "mainscreen/timeline/KRTimelineRequest.hpp"

#include "platform/Log.hpp"
#include "platform/ThreadCheck.hpp"
#include "playback/KROfflinePlayer.hpp"

// False for null, and false whenever no player exists, so the shared player is never reached then.
bool KRTimelineRequest::isVirtualChannel(const std::shared_ptr<KRChannelInfo>& channel) {
    return channel && KROfflinePlayer::exists() &&
           KROfflinePlayer::sharedPlayer().virtualChannel() == channel;
}

bool KRTimelineRequest::accepts(const std::shared_ptr<KRChannelInfo>& channel,
                                const std::shared_ptr<KRChannelInfo>& selected) {
    platform::logf("Timeline request for channel %s", channel ? channel->channelName.c_str() : "(null)");
    // Identity, not name: only the selected object (or the podcast channel) is shown.
    return channel && (channel == selected || isVirtualChannel(channel));
}

void KRTimelineRequest::send(const std::shared_ptr<KRChannelInfo>& channel,
                             KRChannelProviderProtocol& provider,
                             KRChannelProviderProtocol::TimelineBlock completion) {
    platform::assertMainThread();
    // The flag is set only inside send, so finding it set means send was re-entered while
    // answering; the request still goes out.
    if (processing_) platform::log("Err: Re-processing timeline");
    processing_ = true;
    if (isVirtualChannel(channel))
        KROfflinePlayer::sharedPlayer().requestTimelineForChannel(channel, std::move(completion));
    else
        provider.requestTimelineForChannel(channel, std::move(completion));
    processing_ = false;
}

#pragma once
// How the screens reach a channel provider: the broadcaster's catalogue, or the on-demand player's
// virtual podcast channel. Blocks run on the main thread; a block not set is not run.

#include "platform/Value.hpp"
#include "radio/catalogue/KRChannelInfo.hpp"
#include "radio/onair/KRTimeline.hpp"
#include "ui/Image.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class KRChannelProviderProtocol {
public:
    // nullopt: no list could be made (a catalogue that does not parse).
    using ChannelListBlock = std::function<void(const std::optional<KRChannelList>& channels)>;
    using TimelineBlock = std::function<void(const std::shared_ptr<KRTimeline>& timeline)>;
    using UpdatedChannelsBlock = std::function<void(const KRChannelList& changed)>;

    // Posted on the main thread each time the catalogue could not be fetched (it is asked again
    // after a while): a screen still waiting for its channels can say why.
    static constexpr std::string_view ChannelListUnavailableNotification =
        "KRChannelListUnavailableNotification";
    // Posted on the main thread when a newer catalogue names another stream address for a channel
    // of the list handed out (whose streamUrl is the new one by then). Its user info: the channel's
    // name, the address it replaced and the new one.
    static constexpr std::string_view StreamAddressChangedNotification =
        "KRChannelStreamAddressChangedNotification";
    static constexpr std::string_view ChannelNameKey = "channelName";
    static constexpr std::string_view OldStreamUrlKey = "oldStreamUrl";
    static constexpr std::string_view StreamUrlKey = "streamUrl";

    virtual ~KRChannelProviderProtocol() = default;

    // Delivers the channel list once.
    virtual void provideChannelList(ChannelListBlock block) = 0;
    virtual std::optional<KRChannelList> channelList() const = 0;
    virtual void requestTimelineForChannel(const std::shared_ptr<KRChannelInfo>& channel,
                                           TimelineBlock completion) = 0;
    // Starts on-air updates; the block gets the channels whose programme changed.
    virtual void subscribeToMetadataUpdates(UpdatedChannelsBlock block) = 0;
    virtual ui::ImagePtr imageForChannelName(std::string_view name) const = 0;
    virtual std::optional<std::string> channelNameForId(std::int32_t channelId) const = 0;
    virtual void updateMetadataNow() = 0;
    // Entries before fromTime (now when absent); the block runs once, later, on the main thread, with
    // no timeline when the request fails.
    virtual void requestPastElementsForChannel(const std::shared_ptr<KRChannelInfo>& channel,
                                               std::optional<platform::Moment> fromTime,
                                               TimelineBlock completion) = 0;
};

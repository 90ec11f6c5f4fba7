#pragma once
// The broadcaster's channel catalogue: loads the station list from the persistent cache or the
// catalogue service (retrying every 10 s until it succeeds), hands it to the screen once, and keeps
// each channel's current programme as the on-air poller reports it. A list from the cache is checked
// against the service's at once: the newer one is stored for the next start, and the stream
// addresses it changed replace those of the list handed out (StreamAddressChangedNotification). Main thread
// only, but for the request of an expired catalogue's refresh, which is built and queued on a background
// thread.

#include "net/HttpClient.hpp"
#include "radio/catalogue/KRChannelProviderProtocol.hpp"
#include "radio/onair/QDMetadataListener.hpp"
#include "radio/onair/QDMetadataManager.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

class KROnAirTimelineParser;

class KRSkoraChannelProvider : public KRChannelProviderProtocol,
                               public QDMetadataListener,
                               public std::enable_shared_from_this<KRSkoraChannelProvider> {
public:
    // The persistent cache key and the raw copy in the documents folder.
    static constexpr std::string_view CacheKey = "stations.xml7";
    static constexpr std::string_view RawCopyName = "stations.xml";
    static constexpr std::string_view StationsPath = "services/MetaContent.asmx/Stations";
    static constexpr double RetryDelay = 10.0;

    KRSkoraChannelProvider();
    ~KRSkoraChannelProvider() override;

    void provideChannelList(ChannelListBlock block) override;
    std::optional<KRChannelList> channelList() const override { return channelList_; }
    void requestTimelineForChannel(const std::shared_ptr<KRChannelInfo>& channel,
                                   TimelineBlock completion) override;
    void subscribeToMetadataUpdates(UpdatedChannelsBlock block) override;
    ui::ImagePtr imageForChannelName(std::string_view name) const override;
    std::optional<std::string> channelNameForId(std::int32_t channelId) const override;
    void updateMetadataNow() override;
    void requestPastElementsForChannel(const std::shared_ptr<KRChannelInfo>& channel,
                                       std::optional<platform::Moment> fromTime,
                                       TimelineBlock completion) override;

    void metadataUpdate(const KRProgramInfoList& infos) override;
    void clearMetadata() override {}

    std::shared_ptr<KRChannelInfo> infoForChannelName(std::string_view name) const;
    void checkIfServerHasUpdate();

private:
    // Downloads the catalogue; with a block, the parsed list goes to it. Retries on failure.
    void downloadChannelList(ChannelListBlock block, bool fromBackground = false);
    void downloadFinished(const net::HttpResponse& response, const ChannelListBlock& block);
    // The list goes to the block once its logos and wallpapers have loaded (CatalogueImageLoader).
    void deliverWithImages(ChannelListBlock block);
    // The list handed out takes a newer catalogue's stream addresses, each change told.
    void applyStreamAddresses(const std::map<std::int32_t, std::string>& addresses);
    net::HttpRequest catalogueRequest() const;
    std::shared_ptr<net::HttpClient> client();
    KROnAirTimelineParser& timelineParser();
    UpdatedChannelsBlock updatedChannelsBlock() const;

    std::optional<KRChannelList> channelList_;
    mutable std::mutex blockMutex_;
    UpdatedChannelsBlock updatedChannelsBlock_;
    std::shared_ptr<QDMetadataManager> metadataManager_;
    std::unique_ptr<KROnAirTimelineParser> timelineParser_;
    std::shared_ptr<net::HttpClient> client_;
};

/*
 * Loads the broadcaster's station catalogue and serves it to the screens. provideChannelList
 * prefers the persistent cache: a stored copy that parses is delivered once CatalogueImageLoader
 * has fetched its images, and the service is then asked again in the background; a missing or
 * unparseable copy leads to a download whose result goes to the block. downloadFinished stores
 * every parseable answer for one day and retries failures after RetryDelay. It then either
 * delivers the list or, for the background check, only moves changed stream addresses onto the
 * channels already handed out. QDMetadataManager's updates replace each channel's currentProgram
 * and report the changed channels to the subscribed block.
 */
#include "radio/catalogue/KRSkoraChannelProvider.hpp"

#include "platform/Dates.hpp"
#include "platform/Dispatch.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/NotificationCenter.hpp"
#include "platform/RunLoop.hpp"
#include "platform/Settings.hpp"
#include "platform/ThreadCheck.hpp"
#include "platform/Url.hpp"
#include "radio/catalogue/CatalogueImageLoader.hpp"
#include "radio/catalogue/KRStationParser.hpp"
#include "radio/onair/KROnAirTimelineParser.hpp"
#include "radio/store/RNPersistentDataCache.hpp"

#include <pugixml.hpp>
#include <utility>

namespace {

std::string apiKey() {
    // Read anew on each call, so a changed setting applies to the next request.
    return platform::Settings::shared().get(platform::setting::CatalogueApiKey);
}

// The search resumes after the inserted text, so a replacement that contains what is not matched
// again: "aXa" with X→"<X>" becomes "a<X>a" and stops.
void replaceAll(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty()) return;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// Error texts of the client carry no query string; the key is taken out all the same, in case any
// layer below ever quotes the address whole.
std::string withoutApiKey(std::string text) {
    const std::string key = apiKey();
    // An empty key would leave nothing to hide.
    if (key.empty()) return text;
    replaceAll(text, key, "<api key>");
    // Both the raw and the query-escaped form are replaced, since the key may appear either way.
    replaceAll(text, platform::escapeQueryComponent(key), "<api key>");
    return text;
}

platform::Bytes bytesOf(const std::string& text) {
    return platform::Bytes(text.begin(), text.end());
}

} // namespace

KRSkoraChannelProvider::KRSkoraChannelProvider() = default;
KRSkoraChannelProvider::~KRSkoraChannelProvider() = default;

void KRSkoraChannelProvider::provideChannelList(ChannelListBlock block) {
    platform::assertMainThread();
    platform::log("Providing Skora channel list");
    auto cache = RNPersistentDataCache::sharedCache();
    if (auto bytes = cache->dataForKey(CacheKey)) {
        // The cached bytes are parsed as UTF-8 text; a null entry or an unparseable one falls
        // through to a fresh download.
        auto list = KRStationParser::parseStationList(
            std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        if (list) {
            // The cached list becomes the one handed out; the background check later updates these
            // same channel objects.
            channelList_ = std::move(list);
            if (cache->dataHasExpired(CacheKey))
                platform::log("Channel data has expired, reloading");
            else
                platform::log("Checking the cached channel list against the broadcaster's");
            deliverWithImages(std::move(block));
            // Also before it expires: a broadcaster that moved its streams would otherwise be looked
            // for at the old address for up to a day.
            downloadChannelList(nullptr, true);
            return;
        }
        // A stored document that does not parse would leave every start without channels.
        platform::log("Cached channel list does not parse; loading it again");
    }
    // Either nothing was cached or it did not parse, so the screen waits for the service's answer.
    downloadChannelList(std::move(block));
}

net::HttpRequest KRSkoraChannelProvider::catalogueRequest() const {
    net::HttpRequest request;
    request.url = std::string(StationsPath);
    request.parameters["detailLevel"] = "Extended";
    request.parameters["apiKey"] = apiKey();
    // Bypasses any HTTP-level cache; freshness is decided by the persistent cache's expiry.
    request.cachePolicy = net::CachePolicy::ReloadIgnoringCache;
    return request;
}

std::shared_ptr<net::HttpClient> KRSkoraChannelProvider::client() {
    // Made once, on first use, with the web host read at that moment; later changes to that
    // setting are not seen.
    if (!client_)
        client_ =
            std::make_shared<net::HttpClient>(platform::Settings::shared().get(platform::setting::WebHost));
    return client_;
}

void KRSkoraChannelProvider::downloadChannelList(ChannelListBlock block, bool fromBackground) {
    auto httpClient = client();
    // Held weakly so that a provider released meanwhile (see setSharedProvider) gets no callback.
    std::weak_ptr<KRSkoraChannelProvider> weak = weak_from_this();
    auto completion = [weak, block](const net::HttpResponse& response) {
        if (auto self = weak.lock()) self->downloadFinished(response, block);
    };
    if (fromBackground) {
        // The request is built here on the calling thread; only the get() call is moved to a
        // background queue.
        platform::dispatchBackground(
            [httpClient, request = catalogueRequest(), completion] { httpClient->get(request, completion); });
    } else {
        httpClient->get(catalogueRequest(), completion);
    }
}

void KRSkoraChannelProvider::downloadFinished(const net::HttpResponse& response,
                                              const ChannelListBlock& block) {
    if (!response.ok()) {
        const std::string error = withoutApiKey(response.error);
        platform::log("Error: Channel list timeout. Retrying");
        platform::logf("Error = %s", error.c_str());
        platform::logf("---Error: %s", error.c_str());
        std::weak_ptr<KRSkoraChannelProvider> weak = weak_from_this();
        // The retry reuses the same block and runs from the main loop, so a background check that
        // failed retries in the foreground path.
        platform::RunLoop::main().after(RetryDelay, [weak, block] {
            if (auto self = weak.lock()) self->downloadChannelList(block);
        });
        // Only a download with a waiting block tells the screens; a failed background check
        // retries silently.
        if (block)
            platform::NotificationCenter::defaultCenter().post(
                std::string(ChannelListUnavailableNotification), this);
        return;
    }
    // Other 2xx answers carry no data (the client has logged their status): nothing more happens.
    if (response.status != 200) return;

    const std::string& body = response.body;
    // The raw copy is written whether or not it parses.
    platform::writeFileAtomically(platform::joinPath(platform::Folders::documents(), RawCopyName), body);
    auto document = KRStationParser::parseDocument(body);
    if (document) {
        const platform::Moment now{platform::RunLoop::main().now()};
        // Expires one calendar day later in local time, which is when provideChannelList's expiry
        // log shows.
        RNPersistentDataCache::sharedCache()->cacheData(bytesOf(body), CacheKey,
                                                        platform::addCalendarDaysLocal(now, 1));
    } else {
        // Kept, it would stand in for the catalogue for a whole day.
        platform::log("Channel list does not parse; not cached");
    }
    if (!block) {
        // Only stream addresses are taken from the new document; channel objects, names and images
        // keep what was delivered.
        if (document) applyStreamAddresses(KRStationParser::streamAddresses(*document));
        return;
    }
    KRStationParser::logXml(body);
    // A document that does not parse yields nullopt, which the block receives as "no list could be
    // made".
    channelList_ = document ? KRStationParser::parseStationList(*document) : std::nullopt;
    deliverWithImages(block);
}

void KRSkoraChannelProvider::applyStreamAddresses(const std::map<std::int32_t, std::string>& addresses) {
    if (!channelList_) return;
    for (const auto& channel : *channelList_) {
        // Example: channel 7 has "a" and the map gives 7 → "b": the channel takes "b" and a
        // notification carries "a" and "b"; an empty "" or an unchanged address is skipped.
        const auto fresh = addresses.find(channel->channelId);
        if (fresh == addresses.end() || fresh->second.empty() || fresh->second == channel->streamUrl)
            continue;
        // streamUrl is already the new address when the notification is posted.
        const std::string old = std::exchange(channel->streamUrl, fresh->second);
        platform::logf("Stream address of %s changed to %s", channel->channelName.c_str(),
                       platform::loggableAddress(channel->streamUrl).c_str());
        platform::NotificationCenter::defaultCenter().post(
            std::string(StreamAddressChangedNotification), this,
            platform::Dictionary{{std::string(ChannelNameKey), channel->channelName},
                                 {std::string(OldStreamUrlKey), old},
                                 {std::string(StreamUrlKey), channel->streamUrl}});
    }
}

void KRSkoraChannelProvider::deliverWithImages(ChannelListBlock block) {
    if (!channelList_) {
        // Without a list, the block is answered at once and no images are loaded.
        if (block) block(channelList_);
        return;
    }
    std::weak_ptr<KRSkoraChannelProvider> weak = weak_from_this();
    CatalogueImageLoader::start(*channelList_, [weak, block = std::move(block)] {
        auto self = weak.lock();
        // The list is read when loading ends, not when it started.
        if (self && block) block(self->channelList_);
    });
}

KROnAirTimelineParser& KRSkoraChannelProvider::timelineParser() {
    // Made on first timeline or past-elements request and kept for the provider's life.
    if (!timelineParser_) timelineParser_ = std::make_unique<KROnAirTimelineParser>();
    return *timelineParser_;
}

void KRSkoraChannelProvider::requestTimelineForChannel(const std::shared_ptr<KRChannelInfo>& channel,
                                                       TimelineBlock completion) {
    platform::assertMainThread();
    // A null channel returns without ever running completion, unlike
    // requestPastElementsForChannel.
    if (!channel) return;
    auto& parser = timelineParser();
    platform::logf("Requesting timeline for %s", channel->channelName.c_str());
    parser.requestTimelineForChannelID(channel->channelId, std::move(completion));
}

void KRSkoraChannelProvider::requestPastElementsForChannel(const std::shared_ptr<KRChannelInfo>& channel,
                                                           std::optional<platform::Moment> fromTime,
                                                           TimelineBlock completion) {
    platform::assertMainThread();
    if (!channel) {
        // Answered like a failed request, so that the caller's spinner stops.
        platform::RunLoop::main().post([completion = std::move(completion)] {
            if (completion) completion(nullptr);
        });
        return;
    }
    auto& parser = timelineParser();
    platform::logf("Requesting past elements for %s", channel->channelName.c_str());
    parser.requestPastElementsForChannelID(channel->channelId, fromTime, std::move(completion));
}

void KRSkoraChannelProvider::subscribeToMetadataUpdates(UpdatedChannelsBlock block) {
    platform::assertMainThread();
    {
        // The block is swapped under blockMutex_, and updatedChannelsBlock() copies it under the
        // same lock.
        std::lock_guard lock(blockMutex_);
        updatedChannelsBlock_ = std::move(block);
    }
    metadataManager_ = QDMetadataManager::sharedManager();
    // The manager holds this provider weakly, so the subscription does not keep it alive.
    metadataManager_->setDelegate(std::weak_ptr<QDMetadataListener>(weak_from_this()));
    // Ids come from the list known now; before any list the subscription starts with none.
    std::vector<std::int32_t> channelIds;
    if (channelList_)
        for (const auto& channel : *channelList_)
            channelIds.push_back(channel->channelId);
    metadataManager_->beginMetadataSubsciptionWithChannelList(channelIds);
}

KRChannelProviderProtocol::UpdatedChannelsBlock KRSkoraChannelProvider::updatedChannelsBlock() const {
    std::lock_guard lock(blockMutex_);
    return updatedChannelsBlock_;
}

void KRSkoraChannelProvider::metadataUpdate(const KRProgramInfoList& infos) {
    platform::assertMainThread();
    KRChannelList changed;
    if (channelList_) {
        for (const auto& channel : *channelList_) {
            for (const auto& info : infos) {
                if (!info || info->channelId != channel->channelId) continue;
                // A channel changes when it had no programme or the new one is not equal; example:
                // channel 3 playing X gets X again and is skipped, then Y and is reported.
                if (!channel->currentProgram || !info->equals(*channel->currentProgram)) {
                    channel->currentProgram = info;
                    changed.push_back(channel);
                }
            }
        }
    }
    // The block runs even when nothing changed, with an empty list.
    if (auto block = updatedChannelsBlock()) block(changed);
}

void KRSkoraChannelProvider::updateMetadataNow() {
    platform::assertMainThread();
    if (channelList_)
        for (const auto& channel : *channelList_)
            channel->currentProgram = nullptr;
    if (metadataManager_) metadataManager_->updateMetadataNow();
}

ui::ImagePtr KRSkoraChannelProvider::imageForChannelName(std::string_view name) const {
    // Looks the channel up by name, taking the first match; no list, no match or no logo gives
    // null.
    auto channel = infoForChannelName(name);
    if (!channel || !channel->cachedImage) return nullptr;
    return channel->cachedImage->image;
}

std::optional<std::string> KRSkoraChannelProvider::channelNameForId(std::int32_t channelId) const {
    // The search is linear over the list; nullopt before a list exists or for an unknown id.
    if (!channelList_) return std::nullopt;
    for (const auto& channel : *channelList_)
        if (channel->channelId == channelId) return channel->channelName;
    return std::nullopt;
}

std::shared_ptr<KRChannelInfo> KRSkoraChannelProvider::infoForChannelName(std::string_view name) const {
    if (!channelList_) return nullptr;
    for (const auto& channel : *channelList_)
        if (channel->channelName == name) return channel;
    return nullptr;
}

void KRSkoraChannelProvider::checkIfServerHasUpdate() {
    // Only logs when the cached catalogue was stored, in GMT, or "(null)" when nothing is cached.
    const auto created = RNPersistentDataCache::sharedCache()->creationDateForKey(CacheKey);
    const std::string text =
        created ? platform::formatDate(*created, "yyyy-MM-dd HH:mm:ss Z", platform::Zone::GMT) : "(null)";
    platform::logf("Cache data creation date = %s", text.c_str());
}

/*
 * Builds the dictionaries handed to the offline player: a timeline of entries from the list the
 * listener played from, with the entry being played marked, plus that entry's title, programme and
 * list id. Episode contexts fill gaps from the service's programme index by podcast id; download
 * contexts point each stream at the download's local file URL.
 */
#include "podcasts/ui/KRPodcastPlaybackContext.hpp"

#include "platform/Url.hpp"

namespace {

// The episode's own programme name, else the one the last parsed index holds for its id, else
// empty.
std::string programmeOf(const KRPodcastItem& episode, const KRPodcastService& service) {
    return episode.channelName.empty() ? service.channelNameForPodcastId(episode.podcastId)
                                       : episode.channelName;
}

} // namespace

platform::Dictionary KRPodcastPlaybackContext::forEpisode(const KRPodcastItem& episode,
                                                          const KRPodcastItemList& source,
                                                          std::int64_t listId,
                                                          const KRPodcastService& service) {
    platform::Array timeline;
    for (const auto& item : source) {
        std::string image = item->imageUrl;
        if (image.empty()) image = service.imageUrlForPodcastId(item->podcastId);
        if (image.empty()) continue;
        platform::Dictionary entry;
        entry["title"] = item->title;
        entry["imageUrl"] = image;
        // Playing is matched by object identity, not by title or URL, so the tapped episode must
        // be one of source's own items.
        entry["playing"] = item.get() == &episode;
        if (item->date) entry["date"] = *item->date;
        // Entries without a programme name or stream simply lack those keys.
        if (auto programme = programmeOf(*item, service); !programme.empty()) entry["program"] = programme;
        if (!item->url.empty()) entry["stream"] = item->url;
        timeline.emplace_back(std::move(entry));
    }
    platform::Dictionary context;
    context["title"] = episode.title;
    context["program"] = programmeOf(episode, service);
    context["timeline"] = std::move(timeline);
    context["channelId"] = listId;
    return context;
}

platform::Dictionary KRPodcastPlaybackContext::forDownload(const KRPodcastDownload& download,
                                                           const KRPodcastService::Downloads& downloads) {
    platform::Array timeline;
    for (const auto& item : downloads) {
        platform::Dictionary entry;
        entry["title"] = item->title;
        if (!item->imageUrl.empty()) entry["imageUrl"] = item->imageUrl;
        entry["playing"] = item.get() == &download;
        if (item->date) entry["date"] = *item->date;
        if (!item->channelName.empty()) entry["program"] = item->channelName;
        // Every download gets a stream key, whatever its state.
        entry["stream"] = addressOf(*item);
        timeline.emplace_back(std::move(entry));
    }
    platform::Dictionary context;
    context["title"] = download.title;
    context["program"] = DownloadProgram;
    context["timeline"] = std::move(timeline);
    context["channelId"] = DownloadsListId;
    return context;
}

std::string KRPodcastPlaybackContext::addressOf(const KRPodcastDownload& download) {
    return platform::fileUrlForPath(download.targetPath);
}

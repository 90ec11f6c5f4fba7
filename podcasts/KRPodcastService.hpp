#pragma once
// Client of the broadcaster's podcast service for one station at a time: the index of the
// station's programmes (kept a day in the persistent cache), a programme's latest episodes and the
// station's most recent episodes, turned into KRPodcastChannel and KRPodcastItem. It also owns the
// station-independent list of episode downloads and its file.
//
// Answers that arrive for a station other than the one asked for last are dropped, so a browser that
// changed station never shows the previous one's programmes. Programme thumbnails are loaded off the
// main thread (with the image cache's time-outs) before the index is delivered.
//
// Make with create(); main thread only; completions run on the main thread, never after the service
// has gone.

#include "net/RequestHandle.hpp"
#include "podcasts/KRPodcastChannel.hpp"
#include "podcasts/KRPodcastDownload.hpp"
#include "podcasts/KRPodcastItem.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class KRPodcastService : public std::enable_shared_from_this<KRPodcastService> {
public:
    using IndexBlock = std::function<void(const KRPodcastChannelList& programmes)>;
    using EpisodesBlock = std::function<void(const KRPodcastItemList& episodes)>;
    using Downloads = std::vector<std::shared_ptr<KRPodcastDownload>>;

    static constexpr std::string_view ServicePath = "services/MetaContent.ashx";
    static constexpr std::string_view ListFileName = "poddownloads.plist";
    static constexpr std::string_view EpisodesFolderName = "podcasts";

    // A service with the downloads list read from its file.
    static std::shared_ptr<KRPodcastService> create();
    KRPodcastService();
    ~KRPodcastService(); // cancels the requests still running
    KRPodcastService(const KRPodcastService&) = delete;
    KRPodcastService& operator=(const KRPodcastService&) = delete;

    // From the cache when a fresh index with programmes is there (any age without a completion),
    // else from the service. Called at most once; not on failure.
    void requestPodcastIndex(IndexBlock completion, std::int64_t stationId);
    // Replaces the programme's items with its latest episodes, then calls completion.
    void requestPodcastsForChannel(const std::shared_ptr<KRPodcastChannel>& programme,
                                   std::function<void()> completion);
    void requestRecentPodcastsForStation(std::int64_t stationId, EpisodesBlock completion);

    // Parses an index answer and stores it as channels() (thumbnails not loaded).
    KRPodcastChannelList parsePodcastIndex(std::string_view bytes);
    KRPodcastItemList parsePodcastEpisodes(std::string_view bytes, const KRPodcastChannel& programme) const;
    // programme: nullptr for recent episodes (the programme id then comes from "PodcastId").
    static KRPodcastItemList parseEpisodeArray(const platform::Array& episodes,
                                               const KRPodcastChannel* programme);

    std::string channelNameForPodcastId(std::int64_t podcastId) const;
    std::string imageUrlForPodcastId(std::int64_t podcastId) const;
    const KRPodcastChannelList& channels() const { return channels_; }

    // Episode downloads (see KRPodcastDownload and KRPodcastDownloadList).
    std::shared_ptr<KRPodcastDownload> downloadPodcast(const KRPodcastItem& episode,
                                                       KRPodcastDownload::ProgressBlock progressUpdate,
                                                       KRPodcastDownload::SuccessBlock completion);
    void storeDownloadInfo();
    void loadDownloadInfo();
    // Absent until the list file had entries or a download started.
    const std::optional<Downloads>& downloads() const { return downloads_; }

    static std::string downloadListFile();
    static std::string episodesFolder();

private:
    using Answer = std::function<void(const std::string& body)>;
    void send(platform::Dictionary parameters, std::int64_t stationId, Answer answer);
    void deliverIndex(KRPodcastChannelList programmes, std::int64_t stationId, IndexBlock completion);
    std::string targetPathFor(const std::string& remoteUrl) const;

    KRPodcastChannelList channels_;
    std::optional<Downloads> downloads_;
    std::int64_t stationId_ = -1; // the station asked for last
    std::vector<net::RequestHandle> requests_;
};

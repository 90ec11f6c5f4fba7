#pragma once
// Client of the broadcaster's podcast service for one station at a time: the index of the
// station's programmes (kept a day in the persistent cache), a programme's latest episodes and the
// station's most recent episodes, turned into KRPodcastChannel and KRPodcastItem. It also owns the
// station-independent list of episode downloads and its file.
//
// Answers that arrive for a station other than the one asked for last are dropped, so a browser that
// changed station never shows the previous one's programmes. The index is delivered as soon as it is
// read; programme thumbnails follow it through the image queue (loadThumbnails).
//
// Make with create(); main thread only; completions run on the main thread, never after the service
// has gone.

#include "net/RequestHandle.hpp"
#include "podcasts/KRPodcastChannel.hpp"
#include "podcasts/KRPodcastDownload.hpp"
#include "podcasts/KRPodcastItem.hpp"
#include "radio/images/KRImageBound.hpp"
#include "radio/images/KRImageQItem.hpp"

#include <cstddef>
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

    // A station has a few dozen programmes. As with the on-air answer's programmes, an index that
    // holds more than this is not one to show: the rest are left out (with a log line), so that
    // neither its cells nor its thumbnails grow with what a server sends.
    static constexpr std::size_t MaxProgrammes = 1000;

    // Parses an index answer and stores it as channels() (thumbnails not loaded).
    KRPodcastChannelList parsePodcastIndex(std::string_view bytes);
    // Loads the programmes' thumbnails through the image queue (its bound on loads at once),
    // decoded at bound; arrived runs on the main thread for each one that loaded, once its `thumb`
    // is set. A later call, and the service's end, cancel the loads still waiting.
    using ThumbnailBlock = std::function<void(const std::shared_ptr<KRPodcastChannel>& programme)>;
    void loadThumbnails(const KRPodcastChannelList& programmes, const KRImageBound& bound,
                        ThumbnailBlock arrived);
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
    // Removes what a process killed mid-way left behind: part files of episode downloads
    // ("<episode>.XXXXXX.part") and temporaries of the downloads list ("poddownloads.plist.XXXXXX").
    // Only files last written before this process started and held by no running instance go: the
    // instance that writes one holds it until it is in place, however long its peer stalls.
    // create() calls it once per process, before any download of the process starts.
    static void removeStaleFiles();
    // Whether a local file may be played: a regular file inside the documents folder that the
    // downloads list names (links resolved on both sides). Nothing else on disk is ever opened.
    static bool isDownloadedFile(const std::string& path);

private:
    using Answer = std::function<void(const std::string& body)>;
    void send(platform::Dictionary parameters, std::int64_t stationId, Answer answer);
    void deliverIndex(KRPodcastChannelList programmes, std::int64_t stationId, IndexBlock completion);
    std::string targetPathFor(const std::string& remoteUrl) const;

    KRPodcastChannelList channels_;
    std::optional<Downloads> downloads_;
    std::int64_t stationId_ = -1; // the station asked for last
    std::vector<net::RequestHandle> requests_;
    std::vector<std::shared_ptr<KRImageQItem>> thumbnailLoads_;
};

#pragma once
// The playback contexts the podcast browser hands to the on-demand player: one for an episode
// streamed from a list of the service, one for a download played from its file. The key set is the
// player's (see KROfflinePlayer).

#include "platform/Value.hpp"
#include "podcasts/KRPodcastService.hpp"

#include <cstdint>

class KRPodcastPlaybackContext {
public:
    // The list ids the player knows the browser's lists by. A programme's own list goes by the
    // programme's id instead; should a programme ever carry one of these ids, the player still tells
    // the lists apart by their streams, so a clash costs nothing but the id's meaning.
    static constexpr std::int64_t RecentListId = 9000;
    static constexpr std::int64_t DownloadsListId = 9500;
    // The programme name of every played download.
    static constexpr const char* DownloadProgram = "Program";

    // source: the list the episode was tapped in; listId: RecentListId or the programme's id.
    // Entries without an image (the tapped one too) are left out of the timeline.
    static platform::Dictionary forEpisode(const KRPodcastItem& episode, const KRPodcastItemList& source,
                                           std::int64_t listId, const KRPodcastService& service);
    // Every download of the list, finished or not, is an entry.
    static platform::Dictionary forDownload(const KRPodcastDownload& download,
                                            const KRPodcastService::Downloads& downloads);
    // The player's address of a download.
    static std::string addressOf(const KRPodcastDownload& download);
};

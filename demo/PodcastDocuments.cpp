/*
 * Builds the podcast service's JSON documents from the demo channel data: a channel's programme
 * index, one programme with its episodes, and a channel's newest episodes across all its
 * programmes. Nothing is stored. Every episode is computed from its programme index, its age k and
 * the caller's clock `now`, so the same `now` always yields the same documents. Podcast ids pack
 * the channel and the programme into one number, which podcastProgramme unpacks again. An unknown
 * channel or id gives std::nullopt rather than an empty document.
 */
#include "demo/PodcastDocuments.hpp"

#include "demo/AudioClips.hpp"
#include "demo/DemoData.hpp"
#include "demo/DemoTime.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace demo {

using nlohmann::json;

namespace {

constexpr double kDay = 86400;
constexpr size_t kEpisodesKept = 26; // half a year of weekly episodes

// Channel 3, programme 0 gives 301. Dividing by 100 and taking the remainder less one recovers
// both parts.
int podcastId(const Channel& channel, size_t programme) {
    return channel.id * 100 + static_cast<int>(programme) + 1;
}

std::string programmeName(const Channel& channel, size_t programme) {
    return channel.slug + "-" + channel.programmes[programme].slug;
}

// Episode k (0 = newest) of a programme: weekly at 06:10 GMT, programmes of a channel on different days.
double published(size_t programme, size_t k, double now) {
    // This is today's 06:10 GMT in seconds. When it is still ahead of now, yesterday's is the
    // newest. Each programme then sits two more days back and each older episode one more week
    // back: programme 1, k 2 lies 2 + 14 = 16 days before that morning.
    double morning = std::floor(now / kDay) * kDay + 6 * 3600 + 600;
    if (morning > now) morning -= kDay;
    return morning - static_cast<double>(programme) * 2 * kDay - static_cast<double>(k) * 7 * kDay;
}

// "HH:MM:SS", as the service writes durations.
std::string episodeDuration() {
    // The clip length is split into hours, minutes and seconds, so 3725 seconds would give
    // "01:02:05".
    auto seconds = static_cast<int>(AudioClips::kEpisodeSeconds);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

json episode(const Channel& channel, size_t programme, size_t k, const DemoLinks& links, double now) {
    double date = published(programme, k, now);
    // This counts whole weeks since time zero, less 2800. Episodes a week apart get numbers one
    // apart, and an episode keeps its number as now advances while its k grows.
    auto number = static_cast<long>(date / (7 * kDay)) - 2800;
    // The name has the <channel>-<programme>-<number> form that episodePage accepts.
    std::string name = programmeName(channel, programme) + "-" + std::to_string(number);
    return {{"Title", channel.programmes[programme].name + " #" + std::to_string(number)},
            {"Duration", episodeDuration()},
            {"Path", links.episode(name)},
            {"PublishedDate", formatGmt(date)},
            {"PodcastId", podcastId(channel, programme)}};
}

} // namespace

std::optional<json> podcastIndex(int stationId, const DemoLinks& links) {
    const Channel* channel = channelById(stationId);
    if (!channel) return std::nullopt;
    // Each programme lists the same artwork name in two square sizes, 640 and 130.
    json index = json::array();
    for (size_t i = 0; i < channel->programmes.size(); ++i) {
        std::string name = programmeName(*channel, i);
        index.push_back(
            {{"Id", podcastId(*channel, i)},
             {"Name", channel->programmes[i].name},
             {"Images",
              json::array(
                  {{{"Width", 640}, {"Height", 640}, {"Url", links.artwork("podcast", name, 640, 640)}},
                   {{"Width", 130}, {"Height", 130}, {"Url", links.artwork("podcast", name, 130, 130)}}})}});
    }
    return index;
}

std::optional<json> podcastProgramme(int id, size_t items, const DemoLinks& links, double now) {
    const Channel* channel = channelById(id / 100);
    // This reverses podcastId: 301 gives channel 3, programme 0. An id ending in 00 gives -1 and
    // is refused.
    int programme = id % 100 - 1;
    if (!channel || programme < 0 || static_cast<size_t>(programme) >= channel->programmes.size())
        return std::nullopt;
    auto p = static_cast<size_t>(programme);
    json list = json::array();
    // At most kEpisodesKept episodes exist, whatever items asks for. An items of 0 gives an empty
    // list.
    for (size_t k = 0; k < std::min(items, kEpisodesKept); ++k)
        list.push_back(episode(*channel, p, k, links, now));
    return json{{"Id", id}, {"Name", channel->programmes[p].name}, {"Items", list}};
}

std::optional<json> recentEpisodes(int stationId, size_t items, const DemoLinks& links, double now) {
    const Channel* channel = channelById(stationId);
    if (!channel) return std::nullopt;
    struct Entry {
        double date;
        size_t programme, k;
    };
    std::vector<Entry> entries;
    for (size_t p = 0; p < channel->programmes.size(); ++p)
        for (size_t k = 0; k < std::min(items, kEpisodesKept); ++k)
            entries.push_back({published(p, k, now), p, k});
    // The list runs newest first. Equal dates do occur: programme 7 lines up with programme 0 two
    // weeks older. The stable sort keeps the lower programme first in that case.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.date > b.date; });
    json list = json::array();
    for (size_t i = 0; i < std::min(items, entries.size()); ++i)
        list.push_back(episode(*channel, entries[i].programme, entries[i].k, links, now));
    return list;
}

} // namespace demo

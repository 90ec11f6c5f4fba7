// The service's JSON answers: the programme index and episode lists.

#include "platform/Dates.hpp"
#include "platform/Log.hpp"
#include "podcasts/KRPodcastService.hpp"

#include <cmath>

namespace {

// The two widths picked out of a programme's Images list: 640 fills imageUrl and 130 fills
// thumbUrl.
constexpr double kImageWidth = 640;
constexpr double kThumbWidth = 130;

// An empty optional, for bytes that don't parse, makes both parsers below answer with an empty
// list.
std::optional<platform::Value> parseJson(std::string_view bytes) {
    return platform::Value::fromJson(bytes);
}

} // namespace

// Reads a JSON array of programme objects into channels, at most MaxProgrammes of them, skipping
// elements that aren't objects. The result also replaces channels_, which the two lookups at the
// end read; an unreadable answer leaves channels_ empty, so they then return empty strings.
KRPodcastChannelList KRPodcastService::parsePodcastIndex(std::string_view bytes) {
    KRPodcastChannelList programmes;
    auto document = parseJson(bytes);
    if (document && document->isArray()) {
        if (document->array().size() > MaxProgrammes)
            platform::logf("Podcast index holds %zu entries; the first %zu are read",
                           document->array().size(), MaxProgrammes);
        for (const auto& element : document->array()) {
            if (programmes.size() == MaxProgrammes) break;
            if (!element.isDictionary()) continue;
            auto programme = std::make_shared<KRPodcastChannel>();
            programme->channelId = element["Id"].integerOr();
            programme->title = element["Name"].stringOr();
            for (const auto& image : element["Images"].array()) {
                if (!image.isDictionary()) continue;
                auto width = image["Width"].asDouble();
                if (!width) continue;
                // Compared as written, whole part only: any number may come, 1e300 too.
                const double whole = std::trunc(*width);
                // Truncation lets 640.9 count as 640 while 639.9 does not; a later image of the
                // same width overwrites an earlier one.
                if (whole == kImageWidth) programme->imageUrl = image["Url"].stringOr();
                if (whole == kThumbWidth) programme->thumbUrl = image["Url"].stringOr();
            }
            programmes.push_back(std::move(programme));
        }
    }
    channels_ = programmes;
    return programmes;
}

KRPodcastItemList KRPodcastService::parsePodcastEpisodes(std::string_view bytes,
                                                         const KRPodcastChannel& programme) const {
    auto document = parseJson(bytes);
    if (!document || !document->isDictionary()) return {};
    return parseEpisodeArray((*document)["Items"].array(), &programme);
}

// Builds one item per object in episodes. With a programme, every item takes its name, image and
// id from it; without one, only the id comes from each element's PodcastId, and name and image
// stay empty, to be looked up later by id.
KRPodcastItemList KRPodcastService::parseEpisodeArray(const platform::Array& episodes,
                                                      const KRPodcastChannel* programme) {
    static constexpr std::string_view kPatterns[] = {
        "yyyy-MM-dd HH:mm:ss ZZZ",      "yyyy-MM-dd HH:mm:ss Z",         "yyyy-MM-dd HH:mm:ss",
        "yyyy-MM-dd'T'HH:mm:ss'Z'",     "eee MMM dd HH:mm:ss ZZZZ yyyy", "eee, dd MMM yyyy HH:mm:ss ZZZZ",
        "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'",
    };
    KRPodcastItemList items;
    for (const auto& element : episodes) {
        if (!element.isDictionary()) continue;
        auto item = std::make_shared<KRPodcastItem>();
        item->title = element["Title"].stringOr();
        item->duration = element["Duration"].stringOr();
        item->url = element["Path"].stringOr();
        item->pubDate = element["PublishedDate"].stringOr();
        // pubDate keeps the raw text; date is what parseDate makes of it with the listed patterns.
        item->date = platform::parseDate(item->pubDate, std::span<const std::string_view>(kPatterns));
        if (programme) {
            item->channelName = programme->title;
            item->imageUrl = programme->imageUrl;
            item->podcastId = programme->channelId;
        } else {
            item->podcastId = element["PodcastId"].integerOr();
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Linear scan of the last parsed index; the first programme with that id wins, and an id not in it
// gives an empty string.
std::string KRPodcastService::channelNameForPodcastId(std::int64_t podcastId) const {
    for (const auto& programme : channels_)
        if (programme->channelId == podcastId) return programme->title;
    return "";
}

std::string KRPodcastService::imageUrlForPodcastId(std::int64_t podcastId) const {
    for (const auto& programme : channels_)
        if (programme->channelId == podcastId) return programme->imageUrl;
    return "";
}

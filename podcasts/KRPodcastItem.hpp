#pragma once
// One episode of the podcast service. Texts are kept as the service sent them.

#include "platform/Value.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class KRPodcastItem {
public:
    std::string title;
    std::string podcastDescription; // no answer carries one
    std::int64_t podcastId = 0;
    std::string channelName; // the programme's name, when parsed for a known programme
    std::string imageUrl;    // the programme's 640-wide image, under the same condition
    std::string duration;    // as sent, never interpreted
    std::string url;         // the audio file
    std::string pubDate;     // as sent
    std::optional<platform::Moment> date;
};

using KRPodcastItemList = std::vector<std::shared_ptr<KRPodcastItem>>;

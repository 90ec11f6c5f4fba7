#pragma once
// An episode that the popup page asks to play; the page's values arrive unescaped here.

#include <cstdint>
#include <string>

struct KRPodcastBundle {
    std::string podcastId;
    std::string title;
    std::string streamUrl;
    std::string infoUrl;
    std::string imageUrl;
    std::string subtitle;
    std::int64_t durationInSeconds = 0;
    std::int64_t channelId = 0;
};

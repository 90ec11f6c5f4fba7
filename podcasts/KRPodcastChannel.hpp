#pragma once
// One podcast programme of a station's index, with the episodes fetched for it last.

#include "podcasts/KRPodcastItem.hpp"
#include "ui/Image.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KRPodcastChannel {
public:
    std::string title;
    std::int64_t channelId = 0; // the programme's id in the service, not a live channel id
    std::string imageUrl;       // 640 wide
    std::string thumbUrl;       // 130 wide
    ui::ImagePtr thumb; // loaded from thumbUrl after the index is delivered; empty until then and on failure
    KRPodcastItemList items; // replaced whole by each fetch of the programme's episodes
};

using KRPodcastChannelList = std::vector<std::shared_ptr<KRPodcastChannel>>;

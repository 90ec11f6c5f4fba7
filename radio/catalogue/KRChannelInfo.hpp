#pragma once
// One live channel as the rest of the system sees it: identity, stream, logo, what is on air, its
// timeline and past elements, and the image and page addresses the screens use. Only the past
// elements are guarded: the classic screen adds them from a background queue.

#include "radio/catalogue/QDCachedImage.hpp"
#include "radio/images/KRImageCacheItem.hpp"
#include "radio/onair/KRElementImage.hpp"
#include "radio/onair/KRProgramInfo.hpp"
#include "radio/onair/KRTimeline.hpp"
#include "ui/Image.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class KRChannelInfo {
public:
    KRChannelInfo();

    std::int32_t channelId = 0;
    std::string channelName;
    std::string streamUrl;
    std::shared_ptr<QDCachedImage> cachedImage;
    std::shared_ptr<KRProgramInfo> currentProgram;
    std::shared_ptr<KRTimeline> timeLine;
    ui::ImagePtr backgroundImage;
    // The fitting wallpaper still to load (CatalogueImageLoader) and the size the catalogue declared
    // for it, which bounds its decoded size; empty when there is none or a built-in one was taken.
    std::string wallpaperUrl;
    gfx::PixelSize wallpaperSize;
    std::string appDrawerUrl;
    KRImageSize appDrawerImageSize;
    std::string appMainLogo;
    std::string appMainBackgroundPhone;
    // Entities already decoded.
    std::string navigationPodcast;
    std::string navigationRecent;
    std::string navigationVideo;
    std::string mainTitleColor;

    // Appends item unless an entry already there, asked equals() with item, answers yes. True when added.
    bool addPastElement(std::shared_ptr<KRTimelineItem> item);
    // A copy taken under the lock; nullopt before the first addPastElement().
    std::optional<KRTimelineItemList> pastElements() const;

private:
    mutable std::mutex lock_;
    std::optional<KRTimelineItemList> pastElements_;
};

// The artwork request for what the channel has on air now (the image cache's keys), named by the
// channel, whose logo stands in when the artwork cannot be loaded.
KRArtworkRequest artworkRequestForChannel(const KRChannelInfo& channel);

using KRChannelList = std::vector<std::shared_ptr<KRChannelInfo>>;

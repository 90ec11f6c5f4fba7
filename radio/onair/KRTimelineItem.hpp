#pragma once
// One entry of a channel's timeline, made from a programme element or copied through a dictionary.

#include "platform/Value.hpp"
#include "radio/onair/KRElementImage.hpp"
#include "radio/onair/KRProgramElement.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gfx {
class Image;
}
// What the on-demand player may tell the tile that shows an entry on the classic screen.
class KRTimelineItemTile {
public:
    virtual ~KRTimelineItemTile() = default;
    // Only records the flag; the tile's colours follow at its next highlight.
    virtual void setIsPlaying(bool playing) = 0;
};

class KRTimelineItem {
public:
    std::string elementType;
    std::string time;
    std::optional<platform::Moment> startTime;
    std::string artist;
    std::string title;
    std::string program;
    std::int32_t channelId = 0;
    bool removeableItem = false;
    std::shared_ptr<KRElementImage> image;
    std::shared_ptr<gfx::Image> fullImage;
    std::shared_ptr<gfx::Image> thumbImage;
    bool onAir = false;
    bool playing = false;
    platform::Dictionary contentDictionary;
    std::string stream;
    std::string metadataUrl;
    // The tile that shows the entry on the classic screen: made once and kept for the entry's
    // lifetime, so that every later update of the strip reuses it.
    std::shared_ptr<KRTimelineItemTile> associatedView;

    void configureWithProgramElement(const KRProgramElement& element);
    // Identity text, recomputed on every call: "08:05/A/T/".
    std::string key() const;
    // Decided by the receiver: fields empty on the receiver are not compared.
    bool equals(const KRTimelineItem& other) const;
    void storeToDictionary(platform::Dictionary& dict) const;
    void configureFromDictionary(const platform::Dictionary& dict);
    // A copy through the dictionary format that keeps the image descriptor, stream and web address
    // (not the view, which shows the original).
    std::shared_ptr<KRTimelineItem> duplicate() const;

    std::string formattedLine1() const;
    std::string formattedLine2() const;
    std::string formattedTitle() const;
    std::optional<std::string> formattedHostNames() const;
    std::optional<std::vector<std::string>> hostNames() const;
    std::string description() const;
};

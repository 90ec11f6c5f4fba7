#pragma once
// The programme host's thumbnail: made once per address and size, kept as PNG in the persistent
// cache for good.

#include "ui/Image.hpp"

#include <string>
#include <string_view>

class KRHostThumbnail {
public:
    // Makes KRElementHost::getHostThumbnailWithSize answer through thumbnail(). Idempotent.
    static void install();
    // Blocks for the download on a miss; nullptr when the address cannot be loaded as an image.
    static ui::ImagePtr thumbnail(std::string_view url, float width, float height);
    // "host-<address>-<width>,<height>", numbers with six decimals and a '.' whatever the locale.
    static std::string cacheKey(std::string_view url, float width, float height);
};

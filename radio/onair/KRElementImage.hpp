#pragma once
// The image chosen for an element: the address to show full size, an optional thumbnail, or a
// built-in cover for elements that come without artwork.

#include <optional>
#include <string>

struct KRImageSize {
    float width = 0;
    float height = 0;
    bool operator==(const KRImageSize&) const = default;
};

class KRElementImage {
public:
    std::string fullSizeUrl;
    std::optional<std::string> thumbUrl;
    std::string coverImageName;
    KRImageSize fullSizeSize;
    // Resource name of a built-in image ("WeatherThumbnail.jpg"); the screens load it by that name.
    std::string fixedImage;
};

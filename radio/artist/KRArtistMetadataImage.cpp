/*
 * Reads an image's announced size and derives shape measures from it.
 */
#include "radio/artist/KRArtistMetadataImage.hpp"

#include "radio/artist/KRArtistMetadataReading.hpp"

#include <limits>

void KRArtistMetadataImage::fromDictionary(const platform::Value& dict) {
    url = KRArtistMetadataReading::text(dict, "Url");
    width = KRArtistMetadataReading::int32(dict, "Width");
    height = KRArtistMetadataReading::int32(dict, "Height");
}

float KRArtistMetadataImage::aspectRatio() const {
    if (width <= 0 || height <= 0) return 0;
    return static_cast<float>(width) / static_cast<float>(height);
}

float KRArtistMetadataImage::squareness() const {
    const float ratio = aspectRatio();
    if (ratio <= 0) return std::numeric_limits<float>::infinity();
    // Example: 1920 by 1080 gives 1.78, and 1080 by 1920 gives 0.5625, inverted to 1.78, so
    // portrait and landscape of one shape rank alike.
    return ratio >= 1 ? ratio : 1 / ratio;
}

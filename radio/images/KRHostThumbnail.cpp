/*
 * Gives KRElementHost its host thumbnails. install registers thumbnail as the loader. thumbnail
 * answers from a PNG stored in the persistent cache under cacheKey; on a miss it downloads
 * synchronously, decodes to cover the requested pixels, stretches to the exact size and stores the
 * result.
 */
#include "radio/images/KRHostThumbnail.hpp"

#include "net/HttpClient.hpp"
#include "platform/Log.hpp"
#include "radio/onair/KRElementHost.hpp"
#include "radio/store/RNPersistentDataCache.hpp"

#include <charconv>
#include <cmath>
#include <span>

namespace {

std::string fixedSix(float value) {
    char buffer[64];
    // std::to_chars ignores the locale; the largest float has 39 integer digits, so with the point
    // and six decimals it fits the buffer. 40.5 gives "40.500000".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                      std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

} // namespace

std::string KRHostThumbnail::cacheKey(std::string_view url, float width, float height) {
    std::string key = "host-";
    key += url;
    key += '-';
    key += fixedSix(width);
    key += ',';
    key += fixedSix(height);
    return key;
}

void KRHostThumbnail::install() {
    KRElementHost::setThumbnailLoader([](const std::string& url, float width, float height) {
        return KRHostThumbnail::thumbnail(url, width, height);
    });
}

ui::ImagePtr KRHostThumbnail::thumbnail(std::string_view url, float width, float height) {
    if (url.empty()) return nullptr;
    // The size comes from the document: a picture is never made larger than a picture can be.
    constexpr float kLargest = ui::Image::MaxPixelDimension;
    // Written negated so that a NaN, for which every comparison is false, is refused too.
    if (!(width >= 1 && width <= kLargest && height >= 1 && height <= kLargest)) return nullptr;
    // Sides round up: 40.5 points asks for 41 pixels.
    const ui::PixelSize pixels{static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
    const std::string key = cacheKey(url, width, height);
    auto cache = RNPersistentDataCache::sharedCache();
    if (auto stored = cache->dataForKey(key)) {
        // A stored PNG is already at its size; one that does not decode falls through to a new
        // download, whose result replaces it.
        if (auto image = ui::Image::decode(std::span<const std::uint8_t>(*stored), 1.0, pixels)) return image;
    }
    net::HttpRequest request;
    request.url = std::string(url);
    const net::HttpResponse response = net::HttpClient::shared().fetch(request);
    if (!response.hasData()) return nullptr;
    auto full = ui::Image::decodeToCover(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(response.body.data()),
                                      response.body.size()),
        1.0, pixels);
    if (!full) return nullptr;
    auto scaled = full->resized(ui::Size{width, height}, ui::ResizeMode::Stretch, 1.0);
    if (!scaled) return nullptr;
    if (auto png = scaled->pngData()) cache->cacheData(platform::Bytes(png->begin(), png->end()), key);
    return scaled;
}

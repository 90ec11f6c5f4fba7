/*
 * Splits a cached image load into a file-cache read and a download step. The blocking call chains
 * the two, and a download reaches the file cache only after its bytes decode within the requested
 * bound.
 */
#include "radio/images/UIImageCached.hpp"

#include "net/HttpClient.hpp"
#include "platform/Log.hpp"
#include "platform/Url.hpp"
#include "radio/images/KRDiskCache.hpp"

#include <span>
#include <string>

ui::ImagePtr UIImageCached::imageFromCachedUrl(std::string_view url, const KRImageBound& bound) {
    if (auto image = imageFromCacheFile(url, bound)) return image;
    net::HttpRequest request;
    request.url = std::string(url);
    // fetch returns the finished response, which goes through the same checks as a non-blocking
    // download.
    return imageFromDownload(url, net::HttpClient::shared().fetch(request), bound);
}

ui::ImagePtr UIImageCached::imageFromCacheFile(std::string_view url, const KRImageBound& bound) {
    // The address itself is the cache key.
    auto bytes = KRDiskCache::dataForKey(url);
    if (!bytes) return nullptr;
    if (auto image = bound.decode(std::span<const std::uint8_t>(*bytes))) return image;
    // A file that does not hold an image (written by an older version) is a miss: fetch anew.
    platform::logf("Cached image for %s does not decode; loading it again",
                   platform::loggableAddress(url).c_str());
    return nullptr;
}

ui::ImagePtr UIImageCached::imageFromDownload(std::string_view url, const net::HttpResponse& response,
                                              const KRImageBound& bound) {
    // A missing or empty body is a miss. Only a non-OK response is logged, so an empty successful
    // reply fails quietly.
    if (!response.hasData() || response.body.empty()) {
        if (!response.ok()) platform::logf("Image load failed: %s", response.error.c_str());
        return nullptr;
    }
    auto image = bound.decode(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(response.body.data()), response.body.size()));
    // An error page or a truncated body must not become the address's image for good.
    if (!image) {
        platform::logf("Image from %s not used: it does not decode or is refused",
                       platform::loggableAddress(url).c_str());
        return nullptr;
    }
    // The raw downloaded bytes are stored, not the decoded picture, so a later read may decode
    // them within a different bound.
    KRDiskCache::cacheData(platform::Bytes(response.body.begin(), response.body.end()), url);
    return image;
}

ui::ImagePtr UIImageCached::thumbImageFromCachedUrl(std::string_view, const ui::ImagePtr& fullSizeImage,
                                                    ui::Size size) {
    if (!fullSizeImage) return nullptr;
    return fullSizeImage->resized(size, ui::ResizeMode::AspectFill);
}

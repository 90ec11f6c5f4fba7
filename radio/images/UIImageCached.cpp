#include "radio/images/UIImageCached.hpp"

#include "net/HttpClient.hpp"
#include "platform/Log.hpp"
#include "platform/Url.hpp"
#include "radio/images/KRDiskCache.hpp"

#include <span>
#include <string>

namespace {

std::string displayAddress(std::string_view url) {
    auto parsed = platform::Url::parse(url);
    return parsed ? parsed->withoutQuery() : std::string("(not an address)");
}

} // namespace

ui::ImagePtr UIImageCached::imageFromCachedUrl(std::string_view url) {
    if (auto image = imageFromCacheFile(url)) return image;
    net::HttpRequest request;
    request.url = std::string(url);
    return imageFromDownload(url, net::HttpClient::shared().fetch(request));
}

ui::ImagePtr UIImageCached::imageFromCacheFile(std::string_view url) {
    auto bytes = KRDiskCache::dataForKey(url);
    if (!bytes) return nullptr;
    if (auto image = ui::Image::decode(std::span<const std::uint8_t>(*bytes))) return image;
    // A file that does not hold an image (written by an older version) is a miss: fetch anew.
    platform::logf("Cached image for %s does not decode; loading it again", displayAddress(url).c_str());
    return nullptr;
}

ui::ImagePtr UIImageCached::imageFromDownload(std::string_view url, const net::HttpResponse& response) {
    if (!response.hasData() || response.body.empty()) {
        if (!response.ok()) platform::logf("Image load failed: %s", response.error.c_str());
        return nullptr;
    }
    auto image = ui::Image::decode(response.body);
    // An error page or a truncated body must not become the address's image for good.
    if (!image) return nullptr;
    KRDiskCache::cacheData(platform::Bytes(response.body.begin(), response.body.end()), url);
    return image;
}

ui::ImagePtr UIImageCached::thumbImageFromCachedUrl(std::string_view, const ui::ImagePtr& fullSizeImage,
                                                    ui::Size size) {
    if (!fullSizeImage) return nullptr;
    return fullSizeImage->resized(size, ui::ResizeMode::AspectFill);
}

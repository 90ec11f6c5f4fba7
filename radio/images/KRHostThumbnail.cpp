#include "radio/images/KRHostThumbnail.hpp"

#include "net/HttpClient.hpp"
#include "platform/Log.hpp"
#include "radio/onair/KRElementHost.hpp"
#include "radio/store/RNPersistentDataCache.hpp"

#include <charconv>
#include <span>

namespace {

std::string fixedSix(float value) {
    char buffer[64];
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
    const std::string key = cacheKey(url, width, height);
    auto cache = RNPersistentDataCache::sharedCache();
    if (auto stored = cache->dataForKey(key)) {
        if (auto image = ui::Image::decode(std::span<const std::uint8_t>(*stored))) return image;
    }
    net::HttpRequest request;
    request.url = std::string(url);
    const net::HttpResponse response = net::HttpClient::shared().fetch(request);
    if (!response.hasData()) return nullptr;
    auto full = ui::Image::decode(response.body);
    if (!full) return nullptr;
    auto scaled = full->resized(ui::Size{width, height}, ui::ResizeMode::Stretch, 1.0);
    if (!scaled) return nullptr;
    if (auto png = scaled->pngData()) cache->cacheData(platform::Bytes(png->begin(), png->end()), key);
    return scaled;
}

/*
 * Reads a host object's name and picks one image address from its "Images" array. The last 16:9
 * image object wins, and the first image object is used when there is none. Thumbnails come from
 * one loader installed for the whole process through setThumbnailLoader. A mutex guards the loader
 * so it can be replaced while other threads read it.
 */
#include "radio/onair/KRElementHost.hpp"

#include "radio/onair/NSDictionaryNotNull.hpp"

#include <mutex>

using platform::Value;

namespace {

std::mutex& loaderMutex() {
    static std::mutex m;
    return m;
}

// A function-local static, built on first use and read or written only while loaderMutex is held.
KRElementHost::ThumbnailLoader& loaderSlot() {
    static KRElementHost::ThumbnailLoader loader;
    return loader;
}

} // namespace

void KRElementHost::parseHostDictionary(const Value& host) {
    hostName = NSDictionaryNotNull::textIfNotNull(host, "Name");
    const Value* chosen = nullptr;
    const Value* first = nullptr;
    for (const Value& entry : NSDictionaryNotNull::arrayIfNotNull(host, "Images").array()) {
        if (!entry.isDictionary()) continue;
        if (!first) first = &entry;
        // There is no break, so a later 16:9 entry replaces an earlier one, and the last 16:9
        // image is kept.
        if (NSDictionaryNotNull::textIfNotNull(entry, "AspectRatio") == "16:9") chosen = &entry;
    }
    if (!chosen) chosen = first;
    hostImageLandscape = chosen ? NSDictionaryNotNull::textIfNotNull(*chosen, "Url") : std::string();
}

std::shared_ptr<gfx::Image> KRElementHost::getHostThumbnailWithSize(float width, float height) const {
    ThumbnailLoader loader;
    {
        std::lock_guard lock(loaderMutex());
        // The loader is copied under the lock and called outside it. A blocking download then does
        // not hold the mutex, and a concurrent setThumbnailLoader cannot replace the function
        // while it runs.
        loader = loaderSlot();
    }
    if (!loader || hostImageLandscape.empty()) return nullptr;
    return loader(hostImageLandscape, width, height);
}

std::optional<platform::Url> KRElementHost::getHostUrl() const {
    // An empty address gives no URL rather than parsing an empty text.
    if (hostImageLandscape.empty()) return std::nullopt;
    return platform::Url::parse(hostImageLandscape);
}

void KRElementHost::setThumbnailLoader(ThumbnailLoader loader) {
    std::lock_guard lock(loaderMutex());
    loaderSlot() = std::move(loader);
}

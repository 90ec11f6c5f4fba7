#include "radio/catalogue/KRChannelProvider.hpp"

#include "radio/images/KRHostThumbnail.hpp"
#include "radio/images/KRImageCache.hpp"

namespace {

std::shared_ptr<KRSkoraChannelProvider>& sharedSlot() {
    static std::shared_ptr<KRSkoraChannelProvider> provider;
    return provider;
}

} // namespace

std::shared_ptr<KRSkoraChannelProvider> KRChannelProvider::sharedProvider() {
    auto& provider = sharedSlot();
    if (!provider) {
        // The views that show hosts come with the channels: their thumbnails must be reachable now.
        KRHostThumbnail::install();
        // Artwork that cannot be loaded falls back to its channel's logo, whichever provider is current.
        KRImageCache::setChannelLogoLookup([](std::string_view name) {
            return KRChannelProvider::sharedProvider()->imageForChannelName(name);
        });
        provider = std::make_shared<KRSkoraChannelProvider>();
    }
    return provider;
}

void KRChannelProvider::setSharedProvider(std::shared_ptr<KRSkoraChannelProvider> provider) {
    sharedSlot() = std::move(provider);
}

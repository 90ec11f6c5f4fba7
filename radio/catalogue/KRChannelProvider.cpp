#include "radio/catalogue/KRChannelProvider.hpp"

#include "radio/images/KRHostThumbnail.hpp"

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
        provider = std::make_shared<KRSkoraChannelProvider>();
    }
    return provider;
}

void KRChannelProvider::setSharedProvider(std::shared_ptr<KRSkoraChannelProvider> provider) {
    sharedSlot() = std::move(provider);
}

#pragma once
// The artwork loader of the channel pickers. It takes chains of request groups (links): each link
// fetches each distinct artwork once, answers every request that shares it with the same bytes,
// and stands in the channel's logo, else a built-in cover, for artwork that cannot be loaded (a
// failed request, an error page, a cut-off body, no address). A link starts when the one before
// has completed, ChainDelay later.
//
// Requests that share artist and title (else programme name) and address share one download; two
// songs that share a title but not their artwork each get their own. Downloads use stored
// responses whatever their age, run MaxConcurrentLoads at once at most, and stop when the chain
// is cancelled. Main thread only.

#include "radio/images/KRImageCacheItem.hpp"
#include "radio/images/KRImageChain.hpp"
#include "radio/images/KRImageQ.hpp"
#include "radio/images/KRLoadSlots.hpp"
#include "ui/Image.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class KRImageCache {
public:
    static constexpr double ChainDelay = 0.2; // seconds between one link's completion and the next link
    // The same artwork hosts as the image queue's, under the same bound.
    static constexpr size_t MaxConcurrentLoads = KRImageQ::MaxConcurrentLoads;
    // The size artwork is decoded at to prove it whole (the bytes are handed on, not the picture).
    static constexpr ui::PixelSize ProofSize{64, 64};

    // nullopt for a link without requests.
    using LinkCompletion = std::function<void(const std::optional<KRArtworkRequests>&)>;
    using DataCompletion = std::function<void(const std::optional<std::string>&)>;
    // The logo of a channel by name; the catalogue plugs itself in (it builds on this layer).
    using ChannelLogoLookup = std::function<ui::ImagePtr(std::string_view channelName)>;

    KRImageCache();
    static KRImageCache& sharedCache();
    static void resetSharedCache();
    static void setChannelLogoLookup(ChannelLogoLookup lookup);

    KRImageChain requestImageChain(std::vector<KRImageCacheItem> chain, double delay = ChainDelay);
    // One link.
    KRImageChain cacheImageData(KRArtworkRequests requests, LinkCompletion completion);
    // One download: the bytes of a whole image, else nullopt.
    KRImageChain cacheImageDataForUrl(const std::string& url, DataCompletion completion);

    // "artist/title" when both are set, else the programme name, else "NullKey".
    static std::string keyForRequest(const platform::Dictionary& request);

    // Downloads holding a slot now / at most at once so far.
    size_t activeLoads() const { return slots_->running(); }
    size_t peakLoads() const { return slots_->peak(); }

private:
    void runChain(const std::shared_ptr<KRImageChain::Run>& run,
                  const std::shared_ptr<std::vector<KRImageCacheItem>>& links, size_t index, double delay);
    void runLink(const std::shared_ptr<KRImageChain::Run>& run, KRArtworkRequests requests,
                 LinkCompletion completion);
    void download(const std::shared_ptr<KRImageChain::Run>& run, const std::string& url,
                  DataCompletion completion);
    static std::string fallbackFor(const platform::Dictionary& request);

    std::shared_ptr<KRLoadSlots> slots_;
};

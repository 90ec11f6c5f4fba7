#pragma once
// Artwork requests and one link of a request chain.
//
// A request is a dictionary that the requester makes and shares with the loader: "imageUrl" (an
// absolute address), "artist" and "title", else "programName" (what makes two requests the same
// artwork), "channelName" (whose logo stands in for artwork that cannot be loaded), keys of the
// requester's own; the loader writes the answer's bytes under "image".

#include "platform/Value.hpp"

#include <functional>
#include <memory>
#include <vector>

using KRArtworkRequest = std::shared_ptr<platform::Dictionary>;
using KRArtworkRequests = std::vector<KRArtworkRequest>;

struct KRImageCacheItem {
    KRArtworkRequests array{};
    // Main thread; the link's requests, answered, in the order their artwork arrived.
    std::function<void(const KRArtworkRequests&)> completion{};
};

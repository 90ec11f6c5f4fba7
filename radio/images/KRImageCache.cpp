/*
 * Loads artwork into request dictionaries, starting on the main thread. A chain runs its links one
 * after another, with an optional delay between them. Each link groups its requests by key and
 * address and downloads each group's address once. It writes the bytes, or a fallback, into every
 * member's "image" entry, then calls the link's completion once all groups have answered. The
 * shared Run carries cancellation, the pending HTTP requests and the next-link timer; the download
 * and answer callbacks check it before acting.
 */
#include "radio/images/KRImageCache.hpp"

#include "net/HttpClient.hpp"
#include "platform/Dispatch.hpp"
#include "platform/Log.hpp"
#include "platform/SharedInstance.hpp"
#include "platform/ThreadCheck.hpp"
#include "radio/images/KRNoCoverArt.hpp"

#include <algorithm>
#include <mutex>

namespace {

using Shared = platform::SharedInstance<KRImageCache>;
using Run = KRImageChain::Run;

// Guards the lookup slot; fallbackFor copies the function under the lock and calls the copy
// outside it, so a slow lookup never holds the lock.
std::mutex lookupMutex;
KRImageCache::ChannelLogoLookup& lookupSlot() {
    static KRImageCache::ChannelLogoLookup lookup;
    return lookup;
}

std::string text(const platform::Dictionary& request, std::string_view key) {
    auto found = request.find(key);
    return found == request.end() ? std::string() : found->second.stringOr();
}

// Requests that show the same artwork from the same address, in the order of their first request.
struct Group {
    std::string key;
    std::string url;
    KRArtworkRequests members;
};

// Linear search keeps groups in the order their first request appeared; null requests are skipped.
// Two requests with the same key but different addresses form two groups.
std::vector<Group> groupRequests(const KRArtworkRequests& requests) {
    std::vector<Group> groups;
    for (const auto& request : requests) {
        if (!request) continue;
        std::string key = KRImageCache::keyForRequest(*request);
        std::string url = text(*request, "imageUrl");
        auto same = std::find_if(groups.begin(), groups.end(),
                                 [&](const Group& g) { return g.key == key && g.url == url; });
        if (same == groups.end())
            same = groups.insert(groups.end(), Group{std::move(key), std::move(url), {}});
        same->members.push_back(request);
    }
    return groups;
}

// Shared by one link's group callbacks: remaining counts groups not yet answered, and answers
// fills in the order groups finish, not the order requests were given.
struct LinkState {
    KRArtworkRequests answers;
    size_t remaining = 0;
};

} // namespace

KRImageCache::KRImageCache()
    : slots_(KRLoadSlots::make(MaxConcurrentLoads)) {}

KRImageCache& KRImageCache::sharedCache() {
    return Shared::get();
}

void KRImageCache::resetSharedCache() {
    Shared::reset();
}

void KRImageCache::setChannelLogoLookup(ChannelLogoLookup lookup) {
    std::lock_guard lock(lookupMutex);
    lookupSlot() = std::move(lookup);
}

std::string KRImageCache::keyForRequest(const platform::Dictionary& request) {
    const std::string artist = text(request, "artist");
    const std::string title = text(request, "title");
    // Artist and title are both needed: "A" and "B" give "A/B"; an artist alone falls to
    // programName, then to "NullKey".
    if (!artist.empty() && !title.empty()) return artist + "/" + title;
    std::string programName = text(request, "programName");
    return programName.empty() ? std::string("NullKey") : programName;
}

KRImageChain KRImageCache::requestImageChain(std::vector<KRImageCacheItem> chain, double delay) {
    platform::assertMainThread();
    auto run = std::make_shared<Run>();
    // The links move into a shared vector so the callbacks, which outlive this call across delays,
    // can still index it.
    runChain(run, std::make_shared<std::vector<KRImageCacheItem>>(std::move(chain)), 0, delay);
    return KRImageChain(run);
}

KRImageChain KRImageCache::cacheImageData(KRArtworkRequests requests, LinkCompletion completion) {
    platform::assertMainThread();
    auto run = std::make_shared<Run>();
    runLink(run, std::move(requests), std::move(completion));
    return KRImageChain(run);
}

KRImageChain KRImageCache::cacheImageDataForUrl(const std::string& url, DataCompletion completion) {
    platform::assertMainThread();
    auto run = std::make_shared<Run>();
    download(run, url, std::move(completion));
    return KRImageChain(run);
}

void KRImageCache::runChain(const std::shared_ptr<Run>& run,
                            const std::shared_ptr<std::vector<KRImageCacheItem>>& links, size_t index,
                            double delay) {
    if (run->cancelled || index >= links->size()) return;
    runLink(run, (*links)[index].array,
            [this, run, links, index, delay](const std::optional<KRArtworkRequests>& answers) {
                // A link that had no requests still calls its completion, with an empty list.
                if (const auto& completion = (*links)[index].completion)
                    completion(answers.value_or(KRArtworkRequests{}));
                if (run->cancelled || index + 1 >= links->size()) return;
                // With no delay the next link starts at once, from inside this callback; otherwise
                // the timer is kept in run->nextLink.
                if (delay <= 0) return runChain(run, links, index + 1, 0);
                run->nextLink = platform::RunLoop::main().after(
                    delay, [this, run, links, index, delay] { runChain(run, links, index + 1, delay); });
            });
}

void KRImageCache::runLink(const std::shared_ptr<Run>& run, KRArtworkRequests requests,
                           LinkCompletion completion) {
    if (requests.empty()) {
        platform::log("Error - no images requested");
        if (completion) completion(std::nullopt);
        return;
    }
    auto groups = groupRequests(requests);
    auto state = std::make_shared<LinkState>();
    // Set before any group starts, because a group with no address answers synchronously and would
    // otherwise reach zero early. For example, three requests, two sharing key and address, make
    // two groups and a count of 2.
    state->remaining = groups.size();
    for (auto& group : groups) {
        auto members = std::make_shared<KRArtworkRequests>(std::move(group.members));
        auto done = [run, state, members, completion](const std::optional<std::string>& bytes) {
            if (run->cancelled) return;
            // A failed download takes the fallback of the group's first request, and every member
            // gets those bytes.
            const std::string data = bytes ? *bytes : fallbackFor(*members->front());
            for (const auto& request : *members) {
                // An empty answer removes "image" rather than storing empty bytes.
                if (data.empty())
                    request->erase("image");
                else
                    (*request)["image"] = platform::Bytes(data.begin(), data.end());
                state->answers.push_back(request);
            }
            // Only the last group to answer calls the completion, once, with every member of every
            // group.
            if (--state->remaining == 0 && completion) completion(state->answers);
        };
        if (group.url.empty())
            done(std::nullopt);
        else
            download(run, group.url, std::move(done));
    }
}

void KRImageCache::download(const std::shared_ptr<Run>& run, const std::string& url,
                            DataCompletion completion) {
    // The block runs when a load slot is given; holding slot in the captures keeps it taken until
    // it is reset or the block is dropped.
    slots_->enqueue([run, url, completion](KRLoadSlots::SlotPtr slot) {
        platform::post([run, url, completion, slot] {
            if (run->cancelled) return;
            net::HttpRequest request;
            request.url = url;
            request.cachePolicy = net::CachePolicy::ReturnCacheDataElseLoad;
            // A cancelled request drops this block and with it the slot.
            run->requests.push_back(net::HttpClient::shared().get(
                request, [run, url, completion, slot](const net::HttpResponse& response) {
                    if (!response.hasData()) return completion(std::nullopt);
                    // Only a whole image is an answer: an error page or a cut-off body that came
                    // with status 200 would otherwise be shown as artwork. Decoded off the main thread.
                    platform::dispatchBackground(
                        [run, url, completion, slot, body = response.body]() mutable {
                            // Read to its end into a small picture: the pickers decode it at their size.
                            const bool whole = ui::Image::decode(body, 1.0, ProofSize) != nullptr;
                            // Stored answers are used whatever their age: one that is no image must go, or
                            // the artwork would never be asked for again.
                            if (!whole) net::ResponseCache::shared()->remove(url);
                            // Freed as soon as the check ends, so the next queued download can
                            // start while this completion waits to be posted.
                            slot.reset();
                            platform::post([run, completion, body = std::move(body), whole] {
                                // Checked again: the run can be cancelled while the body was being
                                // decoded.
                                if (run->cancelled) return;
                                completion(whole ? std::optional<std::string>(body) : std::nullopt);
                            });
                        });
                }));
        });
    });
}

std::string KRImageCache::fallbackFor(const platform::Dictionary& request) {
    const std::string channelName = text(request, "channelName");
    if (!channelName.empty()) {
        ChannelLogoLookup lookup;
        {
            std::lock_guard lock(lookupMutex);
            lookup = lookupSlot();
        }
        // The channel's logo as PNG when a lookup is set and knows the channel; otherwise the
        // no-cover artwork.
        if (auto logo = lookup ? lookup(channelName) : nullptr)
            if (auto png = logo->pngData()) return *png;
    }
    return KRNoCoverArt::pngData();
}

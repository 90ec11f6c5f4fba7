/*
 * Tests KRImageCache, which fills artwork requests (shared dictionaries with artist, title,
 * programName, imageUrl and channelName) with image bytes under "image". A link's requests are
 * answered through one callback. A chain runs links in turn with ChainDelay between them.
 * ImageLoadFixture provides the loopback PNG server and the manual run loop. The destructor clears
 * the channel logo lookup and resets the shared cache so each test starts with empty state. The
 * tests cover shared downloads, fallbacks for unusable answers, chain timing, reuse of stored
 * artwork, rejection of error pages, and cancellation under the concurrent-load bound.
 */
#include "radio/images/KRImageCache.hpp"

#include "ImageLoadFixture.hpp"
#include "radio/images/KRNoCoverArt.hpp"

#include <optional>

namespace {

using platform::Dictionary;

// Requests are shared pointers, so the "image" the cache writes lands in the same dictionary the
// test later reads through imageOf.
KRArtworkRequest request(Dictionary fields) {
    return std::make_shared<Dictionary>(std::move(fields));
}

// Returns an empty string when "image" is absent or holds no bytes, so a missing image simply
// fails the comparison with expected PNG bytes.
std::string imageOf(const KRArtworkRequest& r) {
    auto found = r->find("image");
    if (found == r->end() || !found->second.bytes()) return {};
    const auto& bytes = *found->second.bytes();
    return std::string(bytes.begin(), bytes.end());
}

class KRImageCacheTest : public ImageLoadFixture {
protected:
    ~KRImageCacheTest() override {
        KRImageCache::setChannelLogoLookup(nullptr);
        KRImageCache::resetSharedCache();
    }

    // Runs one link to its end.
    std::optional<KRArtworkRequests> link(const KRArtworkRequests& requests) {
        // answers stays empty when the callback passes no value, as it does for an empty link.
        std::optional<KRArtworkRequests> answers;
        bool done = false;
        // The callback captures these locals by reference, which is why link waits for done before
        // returning.
        cache().cacheImageData(requests, [&](const std::optional<KRArtworkRequests>& a) {
            answers = a;
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return answers;
    }
    KRImageCache& cache() { return KRImageCache::sharedCache(); }
};

// Requests share a download only when both key and address match. r1 and r2 need one fetch. r3 has
// other names, and r4 has the same names but its own address. Four requests therefore cost three
// hits.
TEST_F(KRImageCacheTest, SameArtworkFromTheSameAddressIsFetchedOnce) {
    const std::string a = serve("/a.png", 10), b = serve("/b.png", 11), c = serve("/c.png", 12);
    auto r1 = request({{"artist", "A"}, {"title", "T"}, {"imageUrl", a}});
    auto r2 = request({{"artist", "A"}, {"title", "T"}, {"imageUrl", a}});
    auto r3 = request({{"artist", "A"}, {"title", "T2"}, {"imageUrl", b}});
    // Another song of the same name: its own artwork, not the first one's.
    auto r4 = request({{"artist", "A"}, {"title", "T"}, {"imageUrl", c}});
    const auto answers = link({r1, r2, r3, r4});
    ASSERT_TRUE(answers);
    EXPECT_EQ(answers->size(), 4u);
    EXPECT_EQ(server.hits("/a.png") + server.hits("/b.png") + server.hits("/c.png"), 3u);
    EXPECT_EQ(imageOf(r1), pngBytes(10, 4));
    EXPECT_EQ(imageOf(r2), imageOf(r1));
    EXPECT_EQ(imageOf(r3), pngBytes(11, 4));
    EXPECT_EQ(imageOf(r4), pngBytes(12, 4));

    // Three requests without names share "NullKey" and, with one address, one download.
    KRArtworkRequests unnamed;
    // Each serve call re-routes /n.png with the same bytes and returns the same address.
    for (int i = 0; i < 3; ++i)
        unnamed.push_back(request({{"imageUrl", serve("/n.png", 13)}}));
    link(unnamed);
    EXPECT_EQ(server.hits("/n.png"), 1u);
    for (const auto& r : unnamed)
        EXPECT_EQ(imageOf(r), pngBytes(13, 4));
    // A request with no names gets "NullKey". When both artist and programName are given, the key
    // is expected to be the programName.
    EXPECT_EQ(KRImageCache::keyForRequest(*unnamed[0]), "NullKey");
    EXPECT_EQ(KRImageCache::keyForRequest({{"artist", "A"}, {"programName", "P"}}), "P");
}

// When artwork cannot be used (404, an HTML page, a truncated PNG, no address), the channel's logo
// is looked up by channelName. A channel without a logo gets the built-in cover bytes.
TEST_F(KRImageCacheTest, ArtworkThatCannotBeLoadedFallsBackToLogoElseBuiltInCover) {
    auto logo = ui::Image::create(20, 10, 1.0, true);
    // Only "P1" has a logo, so "P9" and the empty channel name fall through to KRNoCoverArt.
    KRImageCache::setChannelLogoLookup([&](std::string_view name) { return name == "P1" ? logo : nullptr; });
    const std::string png = pngBytes(16, 16);
    server.route("/404.png", {.status = 404, .body = "<html>Not found</html>"});
    server.route("/page.png", {.body = "<html>Maintenance</html>", .contentType = "text/html"});
    // The server sends only half the PNG, so the body cannot decode.
    server.route("/cut.png", {.body = png, .contentType = "image/png", .cutAfter = png.size() / 2});
    const struct {
        const char* name;
        std::string url;
        const char* channel;
        std::string expected;
    } cases[] = {
        {"404 with logo", server.url("/404.png"), "P1", *logo->pngData()},
        {"error page", server.url("/page.png"), "", KRNoCoverArt::pngData()},
        {"cut-off body", server.url("/cut.png"), "", KRNoCoverArt::pngData()},
        {"no address", "", "P1", *logo->pngData()},
        {"channel without logo", server.url("/404.png"), "P9", KRNoCoverArt::pngData()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses its own name as programName, so no two cases share a key and none can
        // reuse another's answer.
        auto r = request({{"programName", c.name}, {"imageUrl", c.url}, {"channelName", c.channel}});
        link({r});
        EXPECT_EQ(imageOf(r), c.expected);
    }
    // The built-in cover must itself be a decodable image.
    EXPECT_TRUE(ui::Image::decode(KRNoCoverArt::pngData()));
    EXPECT_FALSE(link({})); // an empty link answers nothing
}

// The first link completes at once. Each later link's download starts only after ChainDelay of
// manual-loop time. The loop is advanced to just short of the delay, checked for no request, then
// moved the last 0.01.
TEST_F(KRImageCacheTest, LinksFollowTheirPredecessorsAfterTheDelay) {
    std::vector<KRImageCacheItem> chain;
    std::vector<double> completedAt;
    for (int i = 0; i < 3; ++i) {
        const std::string path = "/l" + std::to_string(i) + ".png";
        chain.push_back({{request({{"programName", path}, {"imageUrl", serve(path)}})},
                         [&](const KRArtworkRequests&) { completedAt.push_back(loop->monotonic()); }});
    }
    const double start = loop->monotonic();
    cache().requestImageChain(std::move(chain));
    for (size_t link = 1; link < 3; ++link) {
        ASSERT_TRUE(waitFor([&] { return completedAt.size() == link; }));
        // advance moves the virtual clock; settle then gives real network traffic time to show up
        // if it was started too early.
        loop->advance(KRImageCache::ChainDelay - 0.01);
        settle(150);
        EXPECT_EQ(server.hits("/l" + std::to_string(link) + ".png"), 0u) << link;
        loop->advance(0.01);
    }
    ASSERT_TRUE(waitFor([&] { return completedAt.size() == 3; }));
    // Exact comparisons hold because monotonic moves only by advance, so completion times are
    // whole multiples of ChainDelay.
    EXPECT_DOUBLE_EQ(completedAt[0] - start, 0);
    EXPECT_DOUBLE_EQ(completedAt[1] - completedAt[0], KRImageCache::ChainDelay);
    EXPECT_DOUBLE_EQ(completedAt[2] - completedAt[1], KRImageCache::ChainDelay);
}

// The first fetch stores the bytes, so after server.stop the same address is still answered with
// the same 9-wide PNG.
TEST_F(KRImageCacheTest, StoredArtworkIsUsedWhenTheServerIsGone) {
    const std::string url = serve("/keep.png", 9);
    std::optional<std::string> first, second;
    cache().cacheImageDataForUrl(url, [&](const std::optional<std::string>& d) { first = d.value_or(""); });
    ASSERT_TRUE(waitFor([&] { return first.has_value(); }));
    server.stop();
    cache().cacheImageDataForUrl(url, [&](const std::optional<std::string>& d) { second = d.value_or(""); });
    ASSERT_TRUE(waitFor([&] { return second.has_value(); }));
    EXPECT_EQ(*first, pngBytes(9, 4));
    EXPECT_EQ(*second, *first);
}

// An HTML answer with status 200 gives no data and is not kept, so once real PNG bytes are served
// the same address is fetched again, for two hits.
TEST_F(KRImageCacheTest, AnErrorPageIsNotKeptAsTheAddressesAnswer) {
    server.route("/later.png", {.body = "<html>Maintenance</html>", .contentType = "text/html"});
    const std::string url = server.url("/later.png");
    std::optional<std::optional<std::string>> first, second;
    cache().cacheImageDataForUrl(url, [&](const std::optional<std::string>& d) { first = d; });
    ASSERT_TRUE(waitFor([&] { return first.has_value(); }));
    EXPECT_FALSE(*first);
    serve("/later.png", 7);
    cache().cacheImageDataForUrl(url, [&](const std::optional<std::string>& d) { second = d; });
    ASSERT_TRUE(waitFor([&] { return second.has_value(); }));
    EXPECT_EQ(*second, pngBytes(7, 4));
    EXPECT_EQ(server.hits("/later.png"), 2u);
}

// The first link holds ten downloads delayed 0.3 s each. The chain is cancelled once the active
// count reaches the bound. The loop is then advanced past the chain delay and left to settle for
// longer than the server delay. No callback ran, the second link was never requested, and every
// slot is free again.
TEST_F(KRImageCacheTest, CancelledChainCallsNothingAndDownloadsAreBounded) {
    std::vector<KRImageCacheItem> chain(2);
    for (int i = 0; i < 10; ++i) {
        const std::string path = "/s" + std::to_string(i) + ".png";
        chain[0].array.push_back(request({{"programName", path}, {"imageUrl", serve(path, 8, 0.3)}}));
    }
    chain[1].array.push_back(request({{"programName", "next"}, {"imageUrl", serve("/next.png")}}));
    int completions = 0;
    for (auto& item : chain)
        item.completion = [&](const KRArtworkRequests&) { ++completions; };
    auto running = cache().requestImageChain(chain);
    ASSERT_TRUE(waitFor([&] { return cache().activeLoads() == KRImageCache::MaxConcurrentLoads; }));
    running.cancel();
    loop->advance(1);
    settle(600);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(server.hits("/next.png"), 0u);
    EXPECT_EQ(cache().activeLoads(), 0u);

    // Uncancelled, the same link completes with never more than the bound on the wire.
    for (auto& r : chain[0].array)
        r->erase("image");
    // The first link is run alone after its images were erased, so all ten are loaded again.
    // peakLoads equal to the bound shows the ten requests were spread over the limited slots.
    cache().requestImageChain({chain[0]});
    ASSERT_TRUE(waitFor([&] { return completions == 1; }));
    EXPECT_EQ(cache().peakLoads(), KRImageCache::MaxConcurrentLoads);
}

} // namespace

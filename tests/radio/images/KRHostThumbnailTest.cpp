/*
 * Tests KRHostThumbnail, which KRHostThumbnail::install wires into KRElementHost as its thumbnail
 * loader. The loader downloads the host's landscape image, stretches it to the requested size and
 * keeps it in the shared RNPersistentDataCache. The cache key is built from the address and the
 * size. SetUp opens the cache inside the temporary app root, makes it shared, installs the loader
 * and serves a 64x36 PNG. TearDown removes the loader and the shared cache so later tests see
 * neither.
 */
#include "radio/images/KRHostThumbnail.hpp"

#include "../store/TempAppRoot.hpp"
#include "ImageTestSupport.hpp"
#include "TestServer.hpp"
#include "platform/ManualRunLoop.hpp"
#include "radio/onair/KRElementHost.hpp"
#include "radio/store/RNPersistentDataCache.hpp"

#include <gtest/gtest.h>

namespace {

class KRHostThumbnailTest : public ::testing::Test {
protected:
    void SetUp() override {
        cache = std::make_shared<RNPersistentDataCache>();
        cache->openWithFileName(RNPersistentDataCache::FileName);
        RNPersistentDataCache::setSharedCache(cache);
        KRHostThumbnail::install();
        // The served image is 64x36, so the 30x20 and 60x40 requests below only pass if the loader
        // resizes.
        server.route("/host.png", {.body = pngBytes(64, 36), .contentType = "image/png"});
        host.hostImageLandscape = server.url("/host.png");
    }
    void TearDown() override {
        KRElementHost::setThumbnailLoader(nullptr);
        RNPersistentDataCache::setSharedCache(nullptr);
    }

    TempAppRoot root;
    platform::ScopedManualRunLoop loop;
    testsupport::TestServer server;
    std::shared_ptr<RNPersistentDataCache> cache;
    KRElementHost host;
};

// The key is "host-", the address, then width and height with six decimals joined by a comma. So
// 100 and 50.5f give "100.000000,50.500000", with a point as the separator in every locale.
TEST_F(KRHostThumbnailTest, KeyUsesSixDecimalsAndAPointWhateverTheLocale) {
    // The tests run under nb_NO, whose decimal separator is a comma.
    EXPECT_EQ(KRHostThumbnail::cacheKey("http://h/x.png", 100, 50.5f),
              "host-http://h/x.png-100.000000,50.500000");
}

// A repeated size is served from the persistent cache, so the server count stays at 1. A new size
// downloads again and adds a second entry under its own key.
TEST_F(KRHostThumbnailTest, OneDownloadPerSizeKeptInThePersistentCache) {
    auto first = host.getHostThumbnailWithSize(30, 20);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pixelWidth(), 30); // stretched to exactly the size
    EXPECT_EQ(first->pixelHeight(), 20);
    auto again = host.getHostThumbnailWithSize(30, 20);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pixelWidth(), 30);
    EXPECT_EQ(server.hits("/host.png"), 1u);

    EXPECT_TRUE(host.getHostThumbnailWithSize(60, 40));
    EXPECT_EQ(server.hits("/host.png"), 2u);
    EXPECT_TRUE(cache->hasDataForKey(KRHostThumbnail::cacheKey(host.hostImageLandscape, 30, 20)));
    EXPECT_TRUE(cache->hasDataForKey(KRHostThumbnail::cacheKey(host.hostImageLandscape, 60, 40)));
    // Kept without expiry.
    EXPECT_FALSE(cache->dataForKeyIfNotExpired(KRHostThumbnail::cacheKey(host.hostImageLandscape, 30, 20)));
}

// A 404 yields no thumbnail and no cache entry under that size's key. A host with no landscape
// address also yields none.
TEST_F(KRHostThumbnailTest, FailedDownloadStoresNothing) {
    host.hostImageLandscape = server.url("/missing.png");
    EXPECT_FALSE(host.getHostThumbnailWithSize(30, 20));
    EXPECT_FALSE(cache->hasDataForKey(KRHostThumbnail::cacheKey(host.hostImageLandscape, 30, 20)));
    KRElementHost noImage;
    EXPECT_FALSE(noImage.getHostThumbnailWithSize(30, 20));
}

} // namespace

/*
 * Tests UIImageCached. It gets an image for an address from KRDiskCache, whose file is named by
 * the MD5 of the address, or else downloads it. It decodes the image to a KRImageBound and stores
 * only answers that are whole images. The fixture has only a TempAppRoot and the loopback server,
 * and each call returns its image directly. The tests cover a miss then a hit, which answers are
 * stored, a stored file that is not an image, decode sizing and thumbnails.
 */
#include "radio/images/UIImageCached.hpp"

#include "../store/TempAppRoot.hpp"
#include "ImageTestSupport.hpp"
#include "TestServer.hpp"
#include "platform/Folders.hpp"
#include "radio/images/KRDiskCache.hpp"
#include "radio/images/NSStringMD5.hpp"
#include "ui/Screen.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using testsupport::TestRoute;

class UIImageCachedTest : public ::testing::Test {
protected:
    TempAppRoot root;
    testsupport::TestServer server;
};

// The miss writes the file under the address's digest, and the second call is served from it, so
// the server sees one request.
TEST_F(UIImageCachedTest, MissDownloadsAndStoresThenHitMakesNoRequest) {
    server.route("/a.png", {.body = pngBytes(8, 6), .contentType = "image/png"});
    const std::string url = server.url("/a.png");

    auto first = UIImageCached::imageFromCachedUrl(url, KRImageBound::screenWide());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pixelWidth(), 8);
    EXPECT_TRUE(platform::fileExists(
        platform::joinPath(platform::Folders::temporary(), NSStringMD5::MD5String(url))));

    auto second = UIImageCached::imageFromCachedUrl(url, KRImageBound::screenWide());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->pixelHeight(), 6);
    EXPECT_EQ(server.hits("/a.png"), 1u);
}

// Four unusable answers (a 404 page, a 200 HTML page, a truncated PNG, an empty 204) each give no
// image and store nothing. Once the route serves a real PNG, the same address loads, and two hits
// show no negative result was kept.
TEST_F(UIImageCachedTest, OnlyWholeDecodableAnswersAreStored) {
    const std::string png = pngBytes(16, 16);
    const struct {
        const char* name;
        TestRoute route;
    } cases[] = {
        {"error page", {.status = 404, .body = "<html>Not found</html>", .contentType = "text/html"}},
        {"200 that is no image", {.body = "<html>Maintenance</html>", .contentType = "text/html"}},
        {"cut-off body", {.body = png, .contentType = "image/png", .cutAfter = png.size() / 2}},
        {"204", {.status = 204}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The path comes from the digest of the case name, so each case has its own address and
        // cache file.
        const std::string path = "/" + NSStringMD5::MD5String(c.name) + ".png";
        server.route(path, c.route);
        const std::string url = server.url(path);
        EXPECT_FALSE(UIImageCached::imageFromCachedUrl(url, KRImageBound::screenWide()));
        EXPECT_FALSE(KRDiskCache::dataForKey(url));
        // Nothing was kept, so the next call asks again and gets the real image.
        server.route(path, {.body = png, .contentType = "image/png"});
        EXPECT_TRUE(UIImageCached::imageFromCachedUrl(url, KRImageBound::screenWide()));
        EXPECT_EQ(server.hits(path), 2u);
    }
}

TEST_F(UIImageCachedTest, StoredFileThatIsNoImageIsLoadedAgain) {
    server.route("/b.png", {.body = pngBytes(4, 4), .contentType = "image/png"});
    const std::string url = server.url("/b.png");
    // A three-byte non-image is stored under the address beforehand.
    KRDiskCache::cacheData(platform::Bytes{'<', 'h', '>'}, url);
    EXPECT_TRUE(UIImageCached::imageFromCachedUrl(url, KRImageBound::screenWide()));
    EXPECT_EQ(server.hits("/b.png"), 1u);
    // The bad file was replaced with the downloaded PNG's bytes.
    EXPECT_EQ(KRDiskCache::dataForKey(url)->size(), pngBytes(4, 4).size());
}

// A picture costs what its view shows, whatever its size on the wire, from the network and from
// the file cache alike.
TEST_F(UIImageCachedTest, PicturesAreDecodedNoLargerThanTheirViewShows) {
    server.route("/large.png", {.body = pngBytes(2000, 1000), .contentType = "image/png"});
    const std::string url = server.url("/large.png");
    const double scale = ui::Screen::main().scale();
    // The source is 2000x1000. Filling 50x50 covers the square, giving 100x50 points. Fitting
    // 50x50 gives 50x25, and a zero height limits only the width, giving 100x50. Points are
    // multiplied by the screen scale, so scale 2 gives 200x100. Filling 4000x4000 would enlarge,
    // so the source size is kept.
    const struct {
        KRImageBound bound;
        int width, height;
    } cases[] = {
        {KRImageBound::filling({50, 50}), int(std::lround(100 * scale)), int(std::ceil(50 * scale))},
        {KRImageBound::fitting({50, 50}), int(std::ceil(50 * scale)), int(std::lround(25 * scale))},
        {KRImageBound::fitting({100, 0}), int(std::ceil(100 * scale)), int(std::lround(50 * scale))},
        {KRImageBound::filling({4000, 4000}), 2000, 1000}, // never enlarged
    };
    for (const auto& c : cases) {
        auto image = UIImageCached::imageFromCachedUrl(url, c.bound);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), c.width) << c.bound.points.width;
        EXPECT_EQ(image->pixelHeight(), c.height) << c.bound.points.width;
    }
    // One hit overall: the first case downloaded and the other three decoded from the stored file.
    EXPECT_EQ(server.hits("/large.png"), 1u); // the later ones came from the file cache
}

// From an image already in hand, the thumbnail comes out at exactly the 20x20 size asked for, and
// a null image gives no thumbnail.
TEST_F(UIImageCachedTest, ThumbnailFillsTheSizeKeepingAspect) {
    auto wide = ui::Image::create(40, 10, 1.0);
    auto thumb = UIImageCached::thumbImageFromCachedUrl("unused", wide, ui::Size{20, 20});
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->size(), (ui::Size{20, 20}));
    EXPECT_FALSE(UIImageCached::thumbImageFromCachedUrl("unused", nullptr, ui::Size{20, 20}));
}

} // namespace

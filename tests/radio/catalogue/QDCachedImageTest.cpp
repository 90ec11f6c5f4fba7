/*
 * Tests the cached logo image. Its address is flattened into a file name in the documents folder.
 * A stored file there is read instead of the network, and a download is written there only when it
 * is a whole image. Only web addresses are loaded. Loaded images carry scale 2, so a 20 by 10
 * picture measures 10 by 5.
 */
#include "radio/catalogue/QDCachedImage.hpp"

#include "CatalogueTestSupport.hpp"

namespace {

using testsupport::TestRoute;

class QDCachedImageTest : public CatalogueTest {
protected:
    std::string logoPath(const std::string& url) {
        return platform::joinPath(platform::Folders::documents(), QDCachedImage::flattenedUrl(url));
    }
};

TEST(QDCachedImageNames, FlattenedUrl) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://example.org/logos/p1.png", "exampleorglogosp1png"},
        {"https://cdn.example.org/p1.png", "https:cdnexampleorgp1png"},
        // A dot where the other has a slash: one file, one logo for both.
        {"http://ex.org/ab.png", "exorgabpng"},
        {"http://exorg/a/b.png", "exorgabpng"},
    };
    for (const auto& [url, name] : cases)
        EXPECT_EQ(QDCachedImage::flattenedUrl(url), name) << url;
}

TEST_F(QDCachedImageTest, StoredLogoIsReadWithoutNetworkAtDoubleScale) {
    const std::string url = server.url("/logo.png"); // not routed: any request would be a 404
    // The file is written under the flattened name first. Zero requests afterwards show it was
    // read instead of the network.
    platform::writeFileAtomically(logoPath(url), pngBytes(20, 10));
    QDCachedImage logo;
    logo.loadFromUrl(url);
    ASSERT_TRUE(logo.image);
    EXPECT_EQ(logo.image->scale(), 2.0);
    EXPECT_EQ(logo.image->size(), (ui::Size{10, 5}));
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(QDCachedImageTest, DownloadedLogoIsKeptForLaterStarts) {
    server.route("/logo.png", {.body = pngBytes(20, 10), .contentType = "image/png"});
    const std::string url = server.url("/logo.png");
    QDCachedImage first;
    first.loadFromUrl(url);
    ASSERT_TRUE(first.image);
    EXPECT_EQ(first.image->scale(), 2.0);
    EXPECT_TRUE(platform::fileExists(logoPath(url)));
    // The second object finds the file the first one wrote, so the server is hit once across both
    // loads.
    QDCachedImage second;
    second.loadFromUrl(url);
    EXPECT_TRUE(second.image);
    EXPECT_EQ(server.hits("/logo.png"), 1u);
}

// An error status, a page that is not an image, a body cut off halfway and an empty body each
// leave no image and write no file.
TEST_F(QDCachedImageTest, OnlyWholeImagesBecomeLogoFiles) {
    const std::string png = pngBytes(20, 10);
    const struct {
        const char* path;
        TestRoute route;
    } cases[] = {
        {"/error.png", {.status = 500, .body = "<html>Server error</html>", .contentType = "text/html"}},
        {"/page.png", {.body = "<html>Not an image</html>", .contentType = "text/html"}},
        {"/cut.png", {.body = png, .contentType = "image/png", .cutAfter = png.size() / 2}},
        {"/empty.png", {.body = ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        server.route(c.path, c.route);
        QDCachedImage logo;
        logo.loadFromUrl(server.url(c.path));
        EXPECT_FALSE(logo.image);
        EXPECT_FALSE(platform::fileExists(logoPath(server.url(c.path))));
    }
}

// A file address, even one pointing at a real image in the resources, and an ftp address give no
// image and write no file.
TEST_F(QDCachedImageTest, OnlyWebAddressesAreLoaded) {
    addResource("logo.png", 20, 10);
    const std::string addresses[] = {
        "file://" + platform::joinPath(platform::Folders::resources(), "logo.png"),
        "file:///etc/hostname",
        "ftp://127.0.0.1/logo.png",
    };
    for (const auto& url : addresses) {
        QDCachedImage logo;
        logo.loadFromUrl(url);
        EXPECT_FALSE(logo.image) << url;
        EXPECT_FALSE(platform::fileExists(logoPath(url))) << url;
    }
}

// A stored file that does not decode is left unchanged, and no request is made in its place, so
// the result is no image.
TEST_F(QDCachedImageTest, StoredFileThatIsNoImageStaysAndIsNotDownloaded) {
    server.route("/logo.png", {.body = pngBytes(20, 10), .contentType = "image/png"});
    const std::string url = server.url("/logo.png");
    platform::writeFileAtomically(logoPath(url), "garbage");
    QDCachedImage logo;
    logo.loadFromUrl(url);
    EXPECT_FALSE(logo.image);
    EXPECT_EQ(platform::readFile(logoPath(url)), "garbage");
    EXPECT_EQ(server.hits("/logo.png"), 0u);
}

} // namespace

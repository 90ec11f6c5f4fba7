/*
 * Tests the catalogue image loader, which fetches each station's logo and wallpaper, stores them
 * and calls a delivery block for the channel list. channels() builds station XML whose image urls
 * point at the test server, and start() counts deliveries and records the virtual time of each.
 * The first test follows images from download to a scaled logo, a compressed wallpaper and the
 * skin manager, then checks that a second start reads them from files. The second test shows the
 * concurrency bound and the delivery deadline when requests hang.
 */
#include "radio/catalogue/CatalogueImageLoader.hpp"

#include "CatalogueTestSupport.hpp"
#include "platform/Log.hpp"
#include "radio/catalogue/KRStationParser.hpp"

#include <chrono>

namespace {

using namespace std::chrono_literals;

class CatalogueImageLoaderTest : public CatalogueTest {
protected:
    // Stations 1..count, each with a logo and a wallpaper that fits the phone screen.
    KRChannelList channels(int count) {
        std::string text = "<Stations>";
        for (int i = 1; i <= count; ++i) {
            const std::string n = std::to_string(i);
            // The declared sizes are 230x162 for the logo and 640x1136 for the wallpaper, which is
            // the 320x568 phone screen at scale 2.
            text += "<Station Id=\"" + n + "\" Name=\"C" + n + "\"><Images>" +
                    "<Image Type=\"AppLogo@2x\" Width=\"230\" Height=\"162\"><Url>" + base() + "/logo/" + n +
                    "</Url></Image><Image Type=\"AppBackground\" Width=\"640\" Height=\"1136\"><Url>" +
                    base() + "/wall/" + n + "</Url></Image></Images></Station>";
        }
        return *KRStationParser::parseStationList(text + "</Stations>");
    }
    void start(const KRChannelList& list) {
        CatalogueImageLoader::start(list, [this] {
            ++deliveries;
            deliveredAt = loop->now();
        });
    }
    size_t imageRequests() {
        size_t n = 0;
        for (const auto& r : server.requests())
            n += r.path.starts_with("/logo/") || r.path.starts_with("/wall/");
        return n;
    }
    int deliveries = 0;
    double deliveredAt = 0;
};

TEST_F(CatalogueImageLoaderTest, LogosAndWallpapersArriveBoundedBeforeTheList) {
    for (int i = 1; i <= 3; ++i) {
        server.route("/logo/" + std::to_string(i), {.body = pngBytes(1000, 500), .contentType = "image/png"});
        server.route("/wall/" + std::to_string(i),
                     {.body = pngBytes(1280, 2272), .contentType = "image/png"});
    }
    const auto list = channels(3);
    start(list);
    ASSERT_TRUE(loop->runUntil([&] { return deliveries == 1; }, 5000ms));
    for (const auto& channel : list) {
        ASSERT_TRUE(channel->cachedImage->image);
        // The phone's logo box at scale 2, aspect kept.
        EXPECT_EQ(channel->cachedImage->image->pixelWidth(), 116);
        // 58 is the box width of 116 divided by the served logo's 2:1 ratio.
        EXPECT_EQ(channel->cachedImage->image->pixelHeight(), 58);
        ASSERT_TRUE(channel->backgroundImage);
        // Kept compressed, at most the size the catalogue declared, until it is shown.
        EXPECT_FALSE(channel->backgroundImage->hasPixels());
        EXPECT_EQ(channel->backgroundImage->pixelHeight(), 1136);
        EXPECT_EQ(
            KRBackgroundSkinManager::sharedManager().backgrounds().at(channel->channelName)->wallpaperImage,
            channel->backgroundImage);
    }
    // The next start reads every image from its file.
    server.clearLog();
    const auto again = channels(3);
    start(again);
    ASSERT_TRUE(loop->runUntil([&] { return deliveries == 2; }, 5000ms));
    // Every image comes from its stored file, so no logo or wallpaper path is requested again.
    EXPECT_EQ(imageRequests(), 0u);
    EXPECT_TRUE(again[2]->cachedImage->image && again[2]->backgroundImage);
}

TEST_F(CatalogueImageLoaderTest, HangingImagesDelayTheListOnlyUntilTheDeadline) {
    const int count = 10;
    for (int i = 1; i <= count; ++i) {
        // Every image request hangs, so only the deadline can release the list.
        server.route("/logo/" + std::to_string(i), {.hang = true});
        server.route("/wall/" + std::to_string(i), {.hang = true});
    }
    platform::LogCapture log;
    const double started = loop->now();
    const auto list = channels(count);
    start(list);
    // The bound holds: a few at a time, however many hang.
    const size_t bound = CatalogueImageLoader::MaxConcurrent;
    ASSERT_TRUE(loop->runUntil([&] { return imageRequests() >= bound; }, 20000ms));
    // A further 300 ms wait confirms that no request beyond the bound goes out.
    loop->runUntil([] { return false; }, 300ms);
    ASSERT_EQ(imageRequests(), bound);

    // One that fails makes room for one more. Which ones went first is the background pool's choice.
    const std::string failed = server.requests().front().path;
    const bool logo = failed.starts_with("/logo/");
    const std::string channel = "C" + failed.substr(failed.rfind('/') + 1);
    // Rerouting the first hung path to an HTML answer makes that image fail as not an image, which
    // frees one slot.
    server.route(failed, {.body = "<html>gone</html>", .contentType = "text/html"});
    const std::string failure = (logo ? "Logo for " : "Wallpaper for ") + channel + " not loaded from " +
                                base() + failed + ": not an image";
    ASSERT_TRUE(loop->runUntil([&] { return log.contains(failure) && imageRequests() > bound; }, 20000ms));
    loop->runUntil([] { return false; }, 300ms);
    EXPECT_EQ(imageRequests(), bound + 1);
    EXPECT_EQ(deliveries, 0);

    loop->advance(CatalogueImageLoader::DeliveryDeadline);
    EXPECT_EQ(deliveries, 1);
    EXPECT_EQ(deliveredAt - started, CatalogueImageLoader::DeliveryDeadline);
    // 10 stations with two images each make 20; one has failed, so 19 are still loading.
    EXPECT_TRUE(log.contains("Channel list goes out with 19 of 20 images still loading"));
    const auto& failedChannel = list.at(std::stoi(failed.substr(failed.rfind('/') + 1)) - 1);
    // The failed image is absent from its channel.
    EXPECT_FALSE(logo ? bool(failedChannel->cachedImage->image) : bool(failedChannel->backgroundImage));
}

} // namespace

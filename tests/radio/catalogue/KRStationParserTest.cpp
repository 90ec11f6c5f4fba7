/*
 * Tests the station parser, which turns the stations XML into a channel list. The tests cover
 * order, stream choice, logo choice, app settings and image roles, wallpaper fit, bad documents,
 * how much text is logged, and DTD handling. Parsing fills addresses and registers colours and
 * properties with the shared skin manager. parseAndLoad then runs the image loader, so the image
 * tests can see what is actually fetched from the test server. Small helpers build Station,
 * Stations and Image elements as text.
 */
#include "radio/catalogue/KRStationParser.hpp"

#include "CatalogueTestSupport.hpp"
#include "platform/Log.hpp"
#include "radio/catalogue/CatalogueImageLoader.hpp"

#include <algorithm>

namespace {

using namespace std::chrono_literals;

class StationParserTest : public CatalogueTest {
protected:
    // Parses, then loads the logos and wallpapers the channels name, as the catalogue does before it
    // hands the list on.
    std::optional<KRChannelList> parseAndLoad(const std::string& text) {
        auto list = KRStationParser::parseStationList(text);
        // A failed parse is returned as it is, with nothing loaded. Otherwise the loop runs until
        // the loader's completion sets the flag, or for at most 5 seconds.
        if (!list) return list;
        bool delivered = false;
        CatalogueImageLoader::start(*list, [&] { delivered = true; });
        EXPECT_TRUE(loop->runUntil([&] { return delivered; }, 5000ms));
        return list;
    }
};

std::string station(int id, const std::string& name, const std::string& body = "") {
    // The name and body are inserted unescaped, so callers pass only text that is already valid
    // XML.
    return "<Station Id=\"" + std::to_string(id) + "\" Name=\"" + name + "\">" + body + "</Station>";
}

std::string stations(const std::string& inner) {
    return "<?xml version=\"1.0\"?><Stations>" + inner + "</Stations>";
}

std::string image(const std::string& type, int w, int h, const std::string& url) {
    // An empty type leaves out the Type attribute entirely.
    std::string typeAttr = type.empty() ? "" : " Type=\"" + type + "\"";
    return "<Image" + typeAttr + " Width=\"" + std::to_string(w) + "\" Height=\"" + std::to_string(h) +
           "\"><Url>" + url + "</Url></Image>";
}

std::vector<std::string> requestedPaths(const testsupport::TestServer& server) {
    std::vector<std::string> paths;
    for (const auto& request : server.requests())
        paths.push_back(request.path);
    return paths;
}

// Channel 14 moves to the front and the rest keep document order. Elements other than Station are
// skipped without ending the list.
TEST_F(StationParserTest, ChannelFourteenComesFirstThenDocumentOrder) {
    auto list =
        KRStationParser::parseStationList(stations(station(1, "A") + station(14, "B") + station(3, "C")));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0]->channelName, "B");
    EXPECT_EQ((*list)[1]->channelName, "A");
    EXPECT_EQ((*list)[2]->channelName, "C");

    list = KRStationParser::parseStationList(stations(station(1, "A") + "<Other/>" + station(3, "C")));
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0]->channelId, 1);
}

// A distribution with no format, or with a format that has no codec, is taken just like an AAC
// one, whichever comes first. A distribution without a Url is passed over. MP3 alone gives an
// empty stream.
TEST_F(StationParserTest, StreamIsTheFirstAacDistribution) {
    const auto dist = [](const std::string& url, const std::string& format) {
        return "<Distribution>" + (url.empty() ? "" : "<Url>" + url + "</Url>") + format + "</Distribution>";
    };
    const std::string aac = "<Format Codec=\"AAC\"/>";
    const std::string mp3 = "<Format Codec=\"MP3\"/>";
    const struct {
        const char* name;
        std::string distributions;
        const char* stream;
    } cases[] = {
        {"mp3 then two aac", dist("m", mp3) + dist("a1", aac) + dist("a2", aac), "a1"},
        {"without format", dist("n", "") + dist("a1", aac), "n"},
        {"format without codec", dist("f", "<Format/>") + dist("a1", aac), "f"},
        {"without url", dist("", aac) + dist("a2", aac), "a2"},
        {"mp3 only", dist("m", mp3), ""},
    };
    for (const auto& c : cases) {
        auto list = KRStationParser::parseStationList(
            stations(station(2, "X", "<Distributions>" + c.distributions + "</Distributions>")));
        ASSERT_TRUE(list);
        EXPECT_EQ((*list)[0]->streamUrl, c.stream) << c.name;
    }
}

// Among fallback images, which are untyped or of type Other, a later one replaces the choice only
// when it is smaller in both width and height. So 150 by 90 beats 200 by 100, 120 by 120 does not
// beat 150 by 90, and a lone 100 by 80 is never taken. An AppLogo@2x overrides any fallback and
// the last one wins. One without an address still blocks the fallback. Only the final choice is
// requested, and one that is not routed gives a cached image without a picture.
TEST_F(StationParserTest, LogoRule) {
    // Logo files stay in the documents folder, so each case names its own routed logo.
    for (const char* path : {"/logo1.png", "/logo2.png", "/logo3.png"})
        server.route(path, {.body = pngBytes(20, 10), .contentType = "image/png"});
    const std::string b = base();
    const struct {
        const char* name;
        std::string images;
        std::vector<std::string> requested;
        bool loaded;
    } cases[] = {
        {"smallest qualifying fallback",
         image("", 200, 100, b + "/big.png") + image("Other", 150, 90, b + "/logo1.png") +
             image("", 300, 300, b + "/huge.png"),
         {"/logo1.png"},
         true},
        {"not smaller in both dimensions",
         image("", 200, 100, b + "/big.png") + image("", 150, 90, b + "/mid.png") +
             image("", 120, 120, b + "/sq.png"),
         {"/mid.png"},
         false},
        {"icons only", image("", 100, 80, b + "/icon.png"), {}, false},
        {"app logo wins",
         image("", 150, 90, b + "/mid.png") + image("AppLogo@2x", 50, 50, b + "/logo2.png"),
         {"/logo2.png"},
         true},
        {"a later app logo replaces",
         image("AppLogo@2x", 50, 50, b + "/first.png") + image("AppLogo@2x", 50, 50, b + "/logo3.png"),
         {"/logo3.png"}, // the replaced one is never fetched
         true},
        {"app logo without address",
         "<Image Type=\"AppLogo@2x\"/>" + image("", 150, 90, b + "/mid.png"),
         {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearLog();
        auto list = parseAndLoad(stations(station(5, "L", "<Images>" + c.images + "</Images>")));
        ASSERT_TRUE(list);
        const auto& channel = (*list)[0];
        ASSERT_TRUE(channel->cachedImage);
        EXPECT_EQ(requestedPaths(server), c.requested);
        EXPECT_EQ(channel->cachedImage->image != nullptr, c.loaded);
    }
    // With no Images element there is no cached image object at all; in the cases above one always
    // exists.
    auto withoutImages = KRStationParser::parseStationList(stations(station(5, "L")));
    EXPECT_FALSE((*withoutImages)[0]->cachedImage);
}

// Navigation addresses are entity-decoded once. The title colour goes to the shared manager under
// the channel id. The commercial image goes into that channel's property set. A channel with no
// settings still gets an empty property set, but no colour entry.
TEST_F(StationParserTest, SettingsAndImageRoles) {
    const std::string body = "<AppSettings>"
                             "<NavigationPodcast>http://x/p?a=1&amp;b=2</NavigationPodcast>"
                             "<NavigationRecent>http://x/r?q=&amp;amp;</NavigationRecent>"
                             "<NavigationVideo>http://x/v</NavigationVideo>"
                             "<MainTitleColor>#d4142b</MainTitleColor>"
                             "</AppSettings><Images>" +
                             image("AppDrawerBackground", 640, 300, "http://x/drawer.jpg") +
                             image("AppMainLogo", 1, 1, "http://x/main.png") +
                             image("AppMainBackgroundPhone", 1, 1, "http://x/bg.jpg") +
                             image("CommercialImage", 1, 1, "http://x/ad.png") +
                             "<Image Type=\"AppMainLogo\"/></Images>";
    auto list = KRStationParser::parseStationList(stations(station(9, "S", body) + station(10, "T")));
    ASSERT_TRUE(list);
    const auto& channel = (*list)[0];
    EXPECT_EQ(channel->navigationPodcast, "http://x/p?a=1&b=2");
    EXPECT_EQ(channel->navigationRecent, "http://x/r?q=&amp;"); // decoded once, not twice
    EXPECT_EQ(channel->navigationVideo, "http://x/v");
    EXPECT_EQ(channel->mainTitleColor, "#d4142b");
    EXPECT_TRUE(KRBackgroundSkinManager::titleColorForChannelId(9).near(ui::Color::rgba8(212, 20, 43)));
    EXPECT_EQ(channel->appDrawerUrl, "http://x/drawer.jpg");
    EXPECT_EQ(channel->appDrawerImageSize, (KRImageSize{640, 300}));
    EXPECT_EQ(channel->appMainLogo, ""); // a later image without address clears it
    EXPECT_EQ(channel->appMainBackgroundPhone, "http://x/bg.jpg");

    auto& skins = KRBackgroundSkinManager::sharedManager();
    EXPECT_EQ((*skins.propertiesForChannelId(9))["commercialImageUrl"], platform::Value("http://x/ad.png"));
    ASSERT_TRUE(skins.propertiesForChannelId(10));
    EXPECT_TRUE(skins.propertiesForChannelId(10)->empty());
    EXPECT_FALSE(skins.colorDict().contains(10));
}

// On the 320 by 568 screen, 640 by 1136 and 692 by 1264 fit, but 640 by 1137 and 320 by 568 do
// not. On 768 by 1024, both 768 by 1024 and 1536 by 2048 fit, and 1588 by 2176 does not.
TEST_F(StationParserTest, WallpaperFitsPhoneAndTablet) {
    const struct {
        double w, h;
        int width, height;
        bool fits;
    } cases[] = {
        {320, 568, 692, 1264, true},   {320, 568, 640, 1136, true},    {320, 568, 640, 1137, false},
        {320, 568, 320, 568, false},   {375, 667, 802, 1462, true},    {768, 1024, 768, 1024, true},
        {768, 1024, 1536, 2048, true}, {768, 1024, 1588, 2176, false}, {320, 767, 692, 1662, true},
    };
    for (const auto& c : cases) {
        ui::ScopedScreen scoped(ui::Size{c.w, c.h});
        EXPECT_EQ(KRStationParser::wallpaperFits(c.width, c.height), c.fits)
            << c.w << "x" << c.h << " " << c.width << "x" << c.height;
    }
}

// A fitting 640 by 1136 download is fetched once. A fitting size that matches a built-in resource
// named after the channel takes that 8-pixel-wide resource, with no request. A size that does not
// fit gives no image, no skin and no request. Any image that is loaded also becomes the manager's
// wallpaper for the channel.
TEST_F(StationParserTest, FittingWallpaperPrefersTheBuiltInImage) {
    server.route("/bg.png", {.body = pngBytes(640, 1136), .contentType = "image/png"});
    addResource("wallpaper_Skora Pop_692_1264.png", 8, 8);
    const std::string b = base();
    const struct {
        std::string images;
        int pixelWidth;
        size_t requests;
    } cases[] = {
        {image("AppBackground", 640, 1136, b + "/bg.png"), 640, 1},
        {image("AppBackgroundSkoraNEW", 692, 1264, b + "/bg.png"), 8, 0},
        {image("AppBackground", 1000, 1000, b + "/bg.png"), 0, 0},
    };
    for (const auto& c : cases) {
        // Reset each round so a skin left by the previous case cannot satisfy the next case's
        // check.
        KRBackgroundSkinManager::resetSharedManager();
        server.clearLog();
        auto list = parseAndLoad(stations(station(4, "Skora Pop", "<Images>" + c.images + "</Images>")));
        const auto& channel = (*list)[0];
        EXPECT_EQ(server.requests().size(), c.requests);
        if (!c.pixelWidth) {
            EXPECT_FALSE(channel->backgroundImage);
            EXPECT_FALSE(KRBackgroundSkinManager::sharedManager().backgrounds().contains("Skora Pop"));
            continue;
        }
        ASSERT_TRUE(channel->backgroundImage);
        EXPECT_EQ(channel->backgroundImage->pixelWidth(), c.pixelWidth);
        EXPECT_EQ(KRBackgroundSkinManager::sharedManager().backgrounds().at("Skora Pop")->wallpaperImage,
                  channel->backgroundImage);
    }
}

TEST_F(StationParserTest, UnparseableDocumentGivesNoList) {
    platform::LogCapture log;
    for (const char* bad : {"<Stations><Station Id=\"1\">", "", "not xml at all"}) {
        EXPECT_FALSE(KRStationParser::parseStationList(bad)) << bad;
    }
    // Each of the three bad texts logs exactly one error line.
    EXPECT_EQ(log.count("Error: "), 3u);
}

// A short document is logged whole. For the long one, the padding is sized from where </Stations>
// starts, so the two-byte character begins at offset MaxLoggedXmlBytes - 1. The expected log stops
// just before it and then adds the total size. The 100000-byte comment makes the document far
// larger than the limit, so the log must stay under twice the limit.
TEST_F(StationParserTest, LoggedTextIsCutWithTheTotalSize) {
    const std::string small = stations(station(1, "A"));
    // Long enough to be cut, with a two-byte character straddling the cut.
    const size_t head = stations("").find("</Stations>");
    const std::string large =
        stations(std::string(KRStationParser::MaxLoggedXmlBytes - 1 - head, ' ') + "\xc3\xa5" +
                 station(2, "B", "<!--" + std::string(100000, 'x') + "-->"));
    ASSERT_EQ(large.substr(KRStationParser::MaxLoggedXmlBytes - 1, 2), "\xc3\xa5");
    platform::LogCapture log;
    EXPECT_TRUE(KRStationParser::parseStationList(small));
    EXPECT_TRUE(log.contains("XML = " + small + "\n"));
    EXPECT_TRUE(KRStationParser::parseStationList(large));
    const std::string expected = "XML = " + large.substr(0, KRStationParser::MaxLoggedXmlBytes - 1) +
                                 "... (" + std::to_string(large.size()) + " bytes in all)\n";
    EXPECT_TRUE(log.contains(expected));
    EXPECT_LT(log.text().size(), 2 * KRStationParser::MaxLoggedXmlBytes);
}

TEST_F(StationParserTest, DoctypeIsNotFollowed) {
    // No DTD processing: an entity declared in the document stays unexpanded and nothing is read.
    const std::string doc =
        "<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>"
        "<Stations><Station Id=\"1\" Name=\"&x;\"/></Stations>";
    auto list = KRStationParser::parseStationList(doc);
    ASSERT_TRUE(list);
    EXPECT_EQ((*list)[0]->channelName, "&x;");
}

} // namespace

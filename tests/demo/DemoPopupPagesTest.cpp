// The popup pages the demo serves: together they use every bridge command and define the object
// the app calls; their links lead to pages and files that exist; the video page's video plays.

#include "DemoServerFixture.hpp"
#include "TempFolder.hpp"
#include "media/ffmpeg/Handles.hpp"

#include <fstream>
#include <regex>
#include <set>

namespace {

// Fixture with one helper, so each test can read a page's text in a single call.
class DemoPopupPagesTest : public DemoServerFixture {
protected:
    // Goes through the fixture's client. A missing response or a status other than 200 is a
    // non-fatal failure naming the path. In that case an empty string comes back, so the finds
    // that follow simply miss instead of dereferencing nothing.
    std::string page(const std::string& path) {
        auto res = get(path);
        EXPECT_TRUE(res && res->status == 200) << path;
        return res ? res->body : std::string();
    }
};

TEST_F(DemoPopupPagesTest, ThePagesUseEveryBridgeCommandAndDefineZemu) {
    std::string all;
    // Each of the three navigation pages must define the zemu object with both of its methods.
    // Their texts are joined so that the set of bridge commands is judged over all the pages
    // together, not page by page.
    for (const char* name : {"podcast", "recent", "video"}) {
        const std::string html =
            page(std::string("/demo/pages/navigation/") + name + ".html?channel=21&view=app");
        EXPECT_NE(html.find("window.zemu = {"), std::string::npos) << name;
        EXPECT_NE(html.find("togglePodcastButtonState: function (id)"), std::string::npos) << name;
        EXPECT_NE(html.find("stopMedia: function ()"), std::string::npos) << name;
        all += html;
    }
    std::set<std::string> used;
    // Group 1 is the first quoted argument of each send(' call, and only letters match. For
    // example, send('spinner', true) yields "spinner".
    const std::regex command(R"(send\('([A-Za-z]+)')");
    for (std::sregex_iterator it(all.begin(), all.end(), command), end; it != end; ++it)
        used.insert((*it)[1]);
    // Set equality cuts both ways: a listed command that no page sends fails, and so does a sent
    // command that is not listed.
    EXPECT_EQ(used,
              (std::set<std::string>{"enableVideoRotation", "openExternalUrl", "openShareDialog",
                                     "pausePodcast", "pauseStream", "playPodcast", "spinner", "stopStream"}));
}

TEST_F(DemoPopupPagesTest, EpisodesLeadToTheirInfoPagesAndFiles) {
    const std::string html = page("/demo/pages/navigation/podcast.html?channel=22&view=app&platform=ios");
    std::smatch found;
    // The first episode url must be an absolute loopback address on any port. Group 1 keeps only
    // the path, so the page can be fetched through the fixture's own client.
    ASSERT_TRUE(std::regex_search(
        html, found,
        std::regex(R"re("url":"http://127\.0\.0\.1:\d+(/demo/pages/episode/[a-z0-9-]+\.html)")re")));
    const std::string info = page(found[1]);
    // The heading must read as a name, then " #" and a number. On failure the first 2000
    // characters of the page are printed.
    EXPECT_TRUE(std::regex_search(info, std::regex("<h1>[^<]+ #[0-9]+</h1>"))) << info.substr(0, 2000);
    EXPECT_NE(info.find("window.zemu"), std::string::npos);
    // Its own way back, as a broadcaster's page gives one: to the channel's episodes, whose page is
    // where the link leads when there is no page to go back to.
    std::smatch back;
    ASSERT_TRUE(std::regex_search(
        info, back, std::regex(R"re(<a [^>]*id="back" href="http://127\.0\.0\.1:\d+([^"]+)">)re")))
        << info.substr(0, 2000);
    // The back link keeps only the channel, dropping the view and platform that the linking page
    // was asked with.
    EXPECT_EQ(back[1].str(), "/demo/pages/navigation/podcast.html?channel=22");
    EXPECT_NE(page(back[1]).find("Podkast fra"), std::string::npos);
    // found is reused, this time for the episode's file path in the same podcast page.
    ASSERT_TRUE(std::regex_search(
        html, found, std::regex(R"re("path":"http://127\.0\.0\.1:\d+(/demo/episodes/[^"]+)")re")));
    // get is used instead of page because only the status matters. The -> assumes that a response
    // came back.
    EXPECT_EQ(get(found[1])->status, 200);
    // Names that are no episode, and channels that do not exist, get the plain page.
    EXPECT_EQ(page("/demo/pages/episode/skora-jazz-nope-12.html").find("window.zemu"), std::string::npos);
    EXPECT_EQ(page("/demo/pages/navigation/podcast.html?channel=999").find("window.zemu"), std::string::npos);
}

TEST_F(DemoPopupPagesTest, OnTheirOwnServerThePagesAreNamedThereAndLinkToAPartnersSite) {
    demo::DemoConfig config;
    // With pagesPort set to 0, startServer replaces the fixture's default server. The test then
    // expects pages and partner URLs that exist and differ from each other and from baseUrl.
    config.pagesPort = 0;
    startServer(config);
    // Both URLs are used as prefixes ending in a slash, because the paths appended to them begin
    // with "demo/".
    const std::string pages = server->pagesUrl(), partner = server->partnerUrl();
    ASSERT_FALSE(pages.empty());
    ASSERT_FALSE(partner.empty());
    EXPECT_NE(pages, server->baseUrl());
    EXPECT_NE(pages, partner);
    const std::string catalogue =
        page("/services/MetaContent.asmx/Stations?apiKey=demo-catalogue-key&detailLevel=Extended");
    for (const char* element : {"NavigationPodcast", "NavigationRecent", "NavigationVideo"})
        EXPECT_NE(catalogue.find(std::string("<") + element + ">" + pages + "demo/pages/navigation/"),
                  std::string::npos)
            << element;
    httplib::Client onPages("127.0.0.1", std::stoi(pages.substr(pages.rfind(':') + 1)));
    auto podcast = onPages.Get("/demo/pages/navigation/podcast.html?channel=22&view=app");
    ASSERT_TRUE(podcast && podcast->status == 200);
    EXPECT_NE(podcast->body.find("\"url\":\"" + pages + "demo/pages/episode/"), std::string::npos)
        << "the info pages are there too";
    // The link to the partner's copy names the channel alone, without view=app.
    const std::string link = "href=\"" + partner + "demo/pages/navigation/podcast.html?channel=22\"";
    EXPECT_NE(podcast->body.find(link), std::string::npos);
    httplib::Client onPartner("127.0.0.1", std::stoi(partner.substr(partner.rfind(':') + 1)));
    auto copy = onPartner.Get("/demo/pages/navigation/podcast.html?channel=22");
    ASSERT_TRUE(copy && copy->status == 200);
    EXPECT_NE(copy->body.find("<h1>Partner: "), std::string::npos);
    EXPECT_EQ(copy->body.find("Fra partnerne"), std::string::npos);
    // The partner server answers 404 for the catalogue, which the main server serves.
    EXPECT_EQ(onPartner.Get("/services/MetaContent.asmx/Stations?apiKey=demo-catalogue-key")->status, 404)
        << "pages alone";
}

TEST_F(DemoPopupPagesTest, TheVideoPagesVideoIsAShortVp8WebM) {
    const std::string html = page("/demo/pages/navigation/video.html?channel=14");
    ASSERT_NE(html.find("/demo/video/skora.webm"), std::string::npos);
    auto res = get("/demo/video/skora.webm");
    ASSERT_TRUE(res && res->status == 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "video/webm");
    testsupport::TempFolder folder;
    const std::string file = folder.path() + "/v.webm";
    // The body is written to a file so avformat_open_input can open it by path. The temporary
    // stream is flushed and closed at the end of this statement, before the file is read.
    std::ofstream(file, std::ios::binary) << res->body;
    AVFormatContext* raw = nullptr;
    ASSERT_EQ(avformat_open_input(&raw, file.c_str(), nullptr, nullptr), 0);
    media::ffmpeg::Input input(raw);
    ASSERT_GE(avformat_find_stream_info(raw, nullptr), 0);
    ASSERT_EQ(raw->nb_streams, 1u);
    EXPECT_EQ(raw->streams[0]->codecpar->codec_id, AV_CODEC_ID_VP8);
    EXPECT_EQ(raw->streams[0]->codecpar->width, 320);
    // duration is counted in AV_TIME_BASE units, so 4000000 becomes 4.0 s, with 0.2 s allowed
    // either way.
    EXPECT_NEAR(static_cast<double>(raw->duration) / AV_TIME_BASE, 4.0, 0.2);
}

} // namespace

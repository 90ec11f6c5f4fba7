/*
 * Tests for the toolbar's info panel, which turns the context of the element now playing into a
 * column of sections and can add artist metadata for songs. prepareForContext builds the sections
 * for a context, showArtistMetadata rebuilds them from an artist answer, and lock and unlock hold
 * back new contexts while keeping only the last one. context() builds an element from a type and
 * some JSON, and kinds() lists the resulting section class names. The last test fetches artist
 * metadata from a TestServer to check that an answer arriving late, or for a cancelled panel,
 * changes nothing.
 */
#include "TestServer.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/Settings.hpp"
#include "radio/artist/KRArtistMetadata.hpp"
#include "radio/artist/KRArtistMetadataService.hpp"
#include "radio/context/KRInfoPanelContext.hpp"
#include "toolbar/KRToolbarInfoPanel.hpp"
#include "toolbar/sections/KRInfoPanelNameSection.hpp"
#include "toolbar/sections/KRToolbarInfoSection.hpp"
#include "ui/Animation.hpp"
#include "ui/Application.hpp"
#include "ui/Screen.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// name tells elements apart: it is the artist of a song and the programme text of anything else.
std::shared_ptr<KRInfoPanelContext> context(const std::string& type, const std::string& contentJson = "{}",
                                            const std::string& name = "Nordlys") {
    // The title is fixed; only the type, content and name vary between elements.
    auto c = std::make_shared<KRInfoPanelContext>();
    c->elementType = type;
    c->artistName = name;
    c->title = "Vinter";
    c->program = name;
    auto content = platform::Value::fromJson(contentJson);
    // A JSON parse failure fails the test and leaves contentDict at its default.
    EXPECT_TRUE(content) << contentJson;
    if (content) c->contentDict = content->dictionary();
    return c;
}

std::vector<std::string> kinds(const KRToolbarInfoPanel& panel) {
    std::vector<std::string> names;
    for (const auto& section : panel.sections())
        names.push_back(section->className());
    return names;
}

// A desktop that opens nothing but the schemes it is told of.
struct SchemeOpener : ui::UrlOpener {
    std::string scheme;
    // Every open succeeds; only what canOpenScheme admits matters here.
    bool open(const std::string&) override { return true; }
    bool canOpenScheme(const std::string& s) override { return s == scheme; }
};

// The name section's text, for the sections that carry one.
std::string nameText(const KRToolbarInfoSection& section) {
    auto* name = dynamic_cast<const KRInfoPanelNameSection*>(&section);
    // Empty for other section kinds and for a name section without a title.
    return name && name->title ? *name->title : std::string();
}

class InfoPanelTest : public ::testing::Test {
protected:
    InfoPanelTest() {
        panel = ui::make<KRToolbarInfoPanel>(ui::Rect(0, 0, 320, 336));
        // reported holds the last size the panel announced.
        panel->setSizeUpdated([this](double w, double h) { reported = {w, h}; });
    }
    // The destructor body runs before the members are destroyed, so animations are cancelled while
    // the panel, screen and run loop still exist.
    ~InfoPanelTest() override { ui::cancelAllAnimations(); }

    platform::ScopedManualRunLoop loop;
    platform::LogCapture log;
    ui::ScopedScreen phone{{320, 568}};
    std::shared_ptr<KRToolbarInfoPanel> panel;
    ui::Size reported;
};

const char* kName = "KRInfoPanelNameSection";
const char* kClip = "KRInfoPanelAudioClipSection";
const char* kEditorial = "KRInfoPanelEditorialSection";

TEST_F(InfoPanelTest, EachElementTypeGetsItsSectionsInOrder) {
    const std::string media = R"("mediaContent": [{"Title": "Klipp 1"}, {"Title": "Klipp 2"}])";
    const std::string editorial =
        R"("editorialInfo": {"Title": "Sak", "SocialMediaList": [{"Type": "YouTube", "Title": "Se", "Value": "https://v.example/1"}]})";
    struct Case {
        std::string type, content;
        std::vector<std::string> sections;
    };
    // News gets one clip section per mediaContent entry and one news section per News entry.
    // Program with data and Commercial get no name section. Editorial, like Program, falls back to
    // a lone name section when its content is empty.
    const std::vector<Case> cases = {
        {"Music", "{}", {kName, "KRInfoPanelProgressSection"}},
        {"News",
         "{" + media +
             R"(, "News": [{"Title": "a"}, {"Title": "b"}, {"Title": "c"}], "programName": "Nyheter"})",
         {kName, kClip, kClip, "KRInfoPanelNewsSection", "KRInfoPanelNewsSection", "KRInfoPanelNewsSection"}},
        {"Program",
         R"({"programInfo": {"Name": "Morgen"}, "hostInfo": [{"Name": "Kari"}, {"Name": "Ola"}]})",
         {"KRInfoPanelProgramInfoSection", "KRInfoPanelHostInfoSection", "KRInfoPanelHostInfoSection"}},
        {"Program", "{}", {kName}},
        {"Editorial",
         "{" + media + ", " + editorial + "}",
         {kEditorial, kClip, kClip, kEditorial, "KRInfoPanelYouTubeSection"}},
        {"Editorial", "{" + editorial + "}", {kEditorial, "KRInfoPanelYouTubeSection"}},
        {"Editorial", "{}", {kName}},
        {"Commercial",
         R"({"commercialElements": [{"Title": "Kjøp"}, {"Title": "Selg"}]})",
         {"KRInfoPanelCommercialSection", "KRInfoPanelCommercialSection"}},
        {"Weather", R"({"programTitle": "Været"})", {kName, "KRInfoPanelSponsorSection"}},
        {"Traffic", R"({"programTitle": "Trafikken"})", {kName, "KRInfoPanelSponsorSection"}},
        {"Podcast", "{}", {kName}},
    };
    double start = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + " " + c.content);
        auto element = context(c.type, c.content);
        // Start times of 60, 120 and so on keep two cases of the same type from counting as one
        // element.
        element->startTime = platform::Moment{start += 60}; // each case another element
        panel->prepareForContext(element);
        EXPECT_EQ(kinds(*panel), c.sections);
    }
    // A null context leaves a single name section titled NoDataTitle.
    panel->prepareForContext(nullptr);
    ASSERT_EQ(kinds(*panel), std::vector<std::string>{kName});
    EXPECT_EQ(nameText(*panel->sections()[0]), KRToolbarInfoPanel::NoDataTitle);
}

TEST_F(InfoPanelTest, TheLastSectionRunsOnButOnlyPreferredHeightsAreReported) {
    panel->prepareForContext(context("Music"));
    const auto& sections = panel->sections();
    ASSERT_EQ(sections.size(), 2u);
    const double first = sections[0]->preferredHeight(), second = sections[1]->preferredHeight();
    EXPECT_EQ(sections[0]->frame(), ui::Rect(0, 0, 320, first));
    // The last section is LastSectionExtra taller than its preferred height and clips its
    // contents.
    EXPECT_EQ(sections[1]->frame(), ui::Rect(0, first, 320, second + KRToolbarInfoPanel::LastSectionExtra));
    // The reported size is 320 wide and as high as the sum of the preferred heights, without the
    // extra.
    EXPECT_EQ(reported, (ui::Size{320, first + second}));
    EXPECT_TRUE(sections[1]->clipsToBounds());
}

TEST_F(InfoPanelTest, TheSameElementDoesNotRebuildAndALockedPanelKeepsOnlyTheLastNewOne) {
    auto shown = context("Music", "{}", "A");
    panel->prepareForContext(shown);
    auto first = panel->sections().front();
    auto again = context("Music", "{}", "A");
    // With the same type and artist and a default startTime, the new context counts as the shown
    // element, so the first section stays the same object.
    again->startTime = platform::Moment{};
    panel->prepareForContext(again);
    EXPECT_EQ(panel->sections().front(), first);

    panel->lock();
    // While the panel is locked, none of B, C and D replaces the shown context or its sections.
    for (const char* artist : {"B", "C", "D"})
        panel->prepareForContext(context("Music", "{}", artist));
    EXPECT_EQ(panel->context(), shown);
    EXPECT_EQ(panel->sections().front(), first);
    panel->unlock();
    // Unlocking applies only the newest held context; B and C are dropped.
    EXPECT_EQ(panel->context()->artistName, "D");
}

TEST_F(InfoPanelTest, AnArtistAnswerShowsItsSectionsInTheirOrder) {
    auto opener = std::make_shared<SchemeOpener>();
    ui::Application::shared().setOpener(opener);
    // Two social media entries: the YouTube one always yields a section, and the Spotify one only
    // when its scheme can be opened.
    auto song = context("Music", R"({"MusicId": "42", "socialMediaInfo": [
        {"Type": "Spotify", "Title": "Lytt", "Value": "spotify:artist:1"},
        {"Type": "YouTube", "Title": "Se", "Value": "https://v.example/1"}]})");
    panel->prepareForContext(song);
    auto answer = std::make_shared<KRArtistMetadata>();
    answer->bio = "Fire venner fra Tromsø.";
    answer->googleImages = {{"http://127.0.0.1:9/1.jpg", 300, 600}};
    answer->instagram = KRArtistMetadataInstagram{"Lydsjekk", "http://127.0.0.1:9/ig.jpg", 3, std::nullopt};
    answer->facebook =
        KRArtistMetadataFacebook{"Nordlys", "Takk", "", 1, "https://social.example/p/1", {}, {}};
    answer->twitter = {{"Ny låt", std::nullopt}};
    answer->twitterName = "nordlys";
    answer->dataAvailable = true;
    // The sections rebuilt from this answer follow the name section in the fixed order checked
    // below.
    panel->showArtistMetadata(song, answer);
    // Spotify only where the device can open it; here it cannot.
    const auto withoutSpotify = kinds(*panel);
    EXPECT_EQ(withoutSpotify,
              (std::vector<std::string>{kName, "KRInfoPanelWikiSection", "KRInfoPanelYouTubeSection",
                                        "KRInfoPanelSocialSection", "KRInfoPanelSocialSection",
                                        "KRInfoPanelTwitterSection", "KRInfoPanelImagesSection"}));
    EXPECT_TRUE(log.contains("----> Metdata shown"));
    // This part runs only where the application allows the spotify scheme at all; the opener then
    // admits it, and a Spotify section stands at index 2.
    if (ui::Application::allowedSchemes().count("spotify")) {
        opener->scheme = "spotify";
        panel->showArtistMetadata(song, answer);
        EXPECT_EQ(kinds(*panel).at(2), "KRInfoPanelSpotifySection");
    }
    // Clears the opener set at the start of the test.
    ui::Application::shared().setOpener(nullptr);

    auto plain = context("Music", R"({"MusicId": "43"})", "Plain");
    panel->prepareForContext(plain);
    auto images = std::make_shared<KRArtistMetadata>();
    images->googleImages = answer->googleImages;
    images->dataAvailable = true;
    // An answer that holds only images adds just the images section.
    panel->showArtistMetadata(plain, images);
    EXPECT_EQ(kinds(*panel), (std::vector<std::string>{kName, "KRInfoPanelImagesSection"}));

    // A null answer replaces the metadata with a second name section titled NoDataTitle.
    panel->showArtistMetadata(plain, nullptr);
    ASSERT_EQ(kinds(*panel), (std::vector<std::string>{kName, kName}));
    EXPECT_EQ(nameText(*panel->sections()[1]), KRToolbarInfoPanel::NoDataTitle);
}

TEST_F(InfoPanelTest, ALateArtistAnswerNeverReplacesANewerElement) {
    testsupport::TestServer server;
    // The answer for music id A arrives 0.2 s after the request, which leaves time to replace the
    // element first.
    server.route("/artist/" + KRArtistMetadataService::pathForMusicId("A"),
                 {.body = R"({"ArtistName": "A", "Biographies": "Om A."})",
                  .contentType = "application/json",
                  .delay = 0.2});
    platform::Settings::shared().set(platform::setting::ArtistHost, server.url("/artist/"));
    panel = ui::make<KRToolbarInfoPanel>(ui::Rect(0, 0, 320, 336)); // its service reads the setting

    panel->prepareForContext(context("Music", R"({"MusicId": "A"})", "A"));
    // Starts the artist request for A; the News context replaces the element before the answer
    // comes back.
    panel->loadExtendedContent();
    panel->prepareForContext(context("News", R"({"programName": "Nyheter"})", "Nyheter"));
    const auto news = kinds(*panel);
    ASSERT_TRUE(
        loop->runUntil([&] { return log.contains("Got artist metadata"); }, std::chrono::seconds(10)));
    // When the answer has been logged, the sections are still the News ones.
    EXPECT_EQ(kinds(*panel), news);
    EXPECT_EQ(panel->context()->elementType, "News");

    // A dropped panel's answer changes nothing either.
    panel->prepareForContext(context("Music", R"({"MusicId": "A"})", "A"));
    panel->loadExtendedContent();
    // The update is cancelled after the request has started; once the cancellation is logged, the
    // Music sections are unchanged.
    panel->setCancelUpdate(true);
    ASSERT_TRUE(
        loop->runUntil([&] { return log.contains("Cancelling update..."); }, std::chrono::seconds(10)));
    EXPECT_EQ(kinds(*panel), (std::vector<std::string>{kName, "KRInfoPanelProgressSection"}));
    // Reloads the shared settings after the ArtistHost override above.
    platform::Settings::shared().reload();
}

} // namespace

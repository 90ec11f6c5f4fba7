// Audio-clip and commercial sections: their rows, durations, and play, pause and resume through the
// real on-demand player (a local file, a silent sink that takes its time).

#include "SectionFixture.hpp"
#include "TestServer.hpp"
#include "platform/Log.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "toolbar/sections/KRClipPlayback.hpp"
#include "toolbar/sections/KRInfoPanelAudioClipSection.hpp"
#include "toolbar/sections/KRInfoPanelCommercialSection.hpp"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace sectiontest;

// Takes audio at about real speed, so that a clip plays for the length of the test.
struct SlowSink : media::AudioSink {
    bool open(const media::SinkFormat&) override { return true; }
    // Accepts any format and sleeps 20 ms for each buffer, so the clip is still playing while the
    // test presses buttons.
    bool write(const std::int16_t*, std::size_t) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return true;
    }
    std::string name() const override { return "slow"; }
};

class ClipSections : public SectionTest {
protected:
    void SetUp() override {
        SectionTest::SetUp();
        // The sink factory is set before the shared player is reset, so the new player writes to
        // SlowSink. TearDown resets the player before clearing the options, so later tests get
        // neither.
        media::MediaPlayer::Options options;
        options.sinkFactory = [] { return std::make_unique<SlowSink>(); };
        KROfflinePlayer::setPlayerOptions(options);
        KROfflinePlayer::resetSharedPlayer();
    }
    void TearDown() override {
        KROfflinePlayer::resetSharedPlayer();
        KROfflinePlayer::setPlayerOptions({});
        SectionTest::TearDown();
    }
    // Clip addresses come from documents: they are web addresses, served here on loopback.
    std::string clip(const char* name) {
        // Reads the fixture file into memory and serves it at /name as audio/mpeg, whatever its
        // extension. Each call routes the path again and returns the same url, so tests call it
        // again to get the address to compare.
        std::ifstream in(std::string(SKORA_AUDIO_FIXTURES) + "/" + name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        server.route(std::string("/") + name, {.body = bytes.str(), .contentType = "audio/mpeg"});
        return server.url(std::string("/") + name);
    }
    testsupport::TestServer server;
    static std::string imageName(const std::shared_ptr<UIButtonWithBlock>& button) {
        // Gives empty text when the button has no image, so the comparisons never dereference a
        // null image.
        return button->currentImage() ? button->currentImage()->name() : "";
    }
};

TEST_F(ClipSections, DurationIsTheTextBeforeTheFirstPoint) {
    struct Case {
        const char* doc;
        std::optional<std::string> shown;
    } cases[] = {
        {R"({"Duration":"125.40"})", "125"},   {R"({"Duration":"2:05"})", "2:05"},
        {R"({"Duration":125})", "125"},        {R"({"Duration":125.5})", "125"},
        {R"({"Duration":"1.2.3"})", "1"},      {R"({})", std::nullopt},
        {R"({"Duration":[1]})", std::nullopt},
    };
    // Only the text before the first point is kept: "125.40" gives 125, "1.2.3" gives 1, and the
    // number 125.5 also gives 125. A missing or array Duration gives no text.
    for (const auto& c : cases)
        EXPECT_EQ(KRClipPlayback::durationText(json(c.doc)), c.shown) << c.doc;
}

TEST_F(ClipSections, ClipLabelFallsBackToThePanelTitleThenTheProgramme) {
    struct Case {
        const char* entry;
        std::optional<std::string> title;
        std::string shown;
    } cases[] = {
        {R"({"Title":"Intervju"})", "Nyheter", "Spill av lydklipp: Intervju"},
        {R"({"Title":""})", "Nyheter", "Spill av lydklipp: Nyheter"},
        {R"({})", std::nullopt, "Spill av lydklipp: Kulturkveld"},
    };
    for (const auto& c : cases) {
        KRInfoPanelAudioClipSection section(contextWith(
            "Editorial", R"({"programInfo":{"Name":"Kulturkveld"},"parentProgramName":"Kveld"})"));
        section.content = json(c.entry);
        section.title = c.title;
        section.createContent();
        auto label = labelWithText(section, c.shown);
        ASSERT_TRUE(label) << c.entry;
        const ui::Size button = section.playButton()->frame().size;
        // The label starts at 9 and leaves 27 = 9 + 9 + 9 for the margins and the gap to the play
        // button, which ends 9 from the right. The height is the button height plus 15 above and
        // 25 below.
        EXPECT_EQ(label->frame(), ui::Rect(9, 15, 320 - 27 - button.width, button.height));
        EXPECT_EQ(label->numberOfLines(), 2);
        EXPECT_EQ(section.playButton()->frame(),
                  ui::Rect(320 - 9 - button.width, 15, button.width, button.height));
        EXPECT_EQ(section.preferredHeight(), button.height + 15 + 25);
        EXPECT_EQ(section.program, "Kveld");
    }
}

TEST_F(ClipSections, ClipPlaysPausesAndResumesWithoutRestarting) {
    KRInfoPanelAudioClipSection section(contextWith("News"));
    // A shared_ptr with a do-nothing deleter gives the stack section a shared owner without
    // deleting it when the scope ends.
    auto owner = std::shared_ptr<KRInfoPanelAudioClipSection>(&section, [](auto*) {});
    section.content = platform::Dictionary{{"Url", clip("chords.mp3")}, {"Title", "Intervju"}};
    section.title = "Nyheter";
    section.createContent();
    auto button = section.playButton();
    EXPECT_EQ(imageName(button), "mediumPlayBTN");

    platform::LogCapture log;
    // The first press opens the clip url on the shared player. The content title is the panel
    // title, not the entry's Title.
    button->buttonPressed();
    EXPECT_TRUE(section.isPlaying);
    EXPECT_EQ(imageName(button), "mediumPauseBTN");
    EXPECT_TRUE(log.contains("Opening link: " + clip("chords.mp3")));
    auto& player = KROfflinePlayer::sharedPlayer();
    EXPECT_EQ(player.currentStream(), clip("chords.mp3"));
    EXPECT_EQ(player.contentInfo().at("title"), platform::Value("Nyheter"));

    // The second press pauses. The third resumes the same stream, so no new "Opening link" line
    // appears.
    button->buttonPressed();
    EXPECT_FALSE(section.isPlaying);
    EXPECT_EQ(imageName(button), "mediumPlayBTN");
    EXPECT_FALSE(player.isPlaying());

    platform::LogCapture resumeLog;
    button->buttonPressed();
    EXPECT_TRUE(section.isPlaying);
    EXPECT_EQ(imageName(button), "mediumPauseBTN");
    EXPECT_FALSE(resumeLog.contains("Opening link")) << "resumed, not started again";
    EXPECT_TRUE(player.isPlaying());
}

TEST_F(ClipSections, ClipThatThePlayerRefusesStaysAtRest) {
    // An empty url and an ftp url are both refused, which leaves the section not playing and
    // showing the play image.
    for (const char* url : {"", "ftp://127.0.0.1/clip.mp3"}) {
        KRInfoPanelAudioClipSection section(contextWith("News"));
        auto owner = std::shared_ptr<KRInfoPanelAudioClipSection>(&section, [](auto*) {});
        section.content = platform::Dictionary{{"Url", url}};
        section.createContent();
        section.playButton()->buttonPressed();
        EXPECT_FALSE(section.isPlaying) << url;
        EXPECT_EQ(imageName(section.playButton()), "mediumPlayBTN") << url;
    }
}

TEST_F(ClipSections, CommercialRowsPlayOneAtATime) {
    auto context = contextWith("Commercial", R"({"programInfo":{"Name":"Reklame"}})");
    KRInfoPanelCommercialSection section(context);
    auto owner = std::shared_ptr<KRInfoPanelCommercialSection>(&section, [](auto*) {});
    section.content = platform::Dictionary{
        {"Customer", "Bakeriet"},
        {"Distributions", platform::Array{platform::Dictionary{{"Url", clip("chords.mp3")},
                                                               {"Duration", "30.0"},
                                                               {"Title", "Ferske rundstykker"}},
                                          platform::Dictionary{{"Url", clip("chords.aac")}, {"Duration", 20}},
                                          platform::Dictionary{{"Duration", "15"}}}}};
    section.createContent();
    const auto& buttons = section.rowButtons();
    // There is one row for each of the three distributions, including the one with no Url.
    ASSERT_EQ(buttons.size(), 3u);
    auto customer = labelWithText(section, "Bakeriet");
    ASSERT_TRUE(customer);
    const ui::Size button = buttons[0]->frame().size;
    double y = customer->frame().maxY() + 8;
    for (const auto& row : buttons) {
        // Rows stand at the right edge, the first 8 below the customer label and each next one
        // button height + 20 lower. The height is the last step's y plus 10.
        EXPECT_EQ(row->frame(), ui::Rect(320 - 9 - button.width, y, button.width, button.height));
        y += button.height + 20;
    }
    EXPECT_EQ(section.preferredHeight(), y + 10);
    // Each row names its spot when the spot has a title.
    EXPECT_TRUE(labelWithText(section, "Spill av lydklipp: Ferske rundstykker"));
    EXPECT_TRUE(labelWithText(section, "Spill av lydklipp:"));
    // Both "30.0" and 20 show as durations without decimals.
    EXPECT_TRUE(labelWithText(section, "30"));
    EXPECT_TRUE(labelWithText(section, "20"));

    buttons[0]->buttonPressed();
    EXPECT_EQ(section.playingUrl, clip("chords.mp3"));
    // The programInfo Name becomes the player's program.
    EXPECT_EQ(KROfflinePlayer::sharedPlayer().contentInfo().at("program"), platform::Value("Reklame"));
    // Another row stops the first (its block is told) and takes over.
    buttons[1]->buttonPressed();
    EXPECT_EQ(section.playingUrl, clip("chords.aac"));
    EXPECT_EQ(imageName(buttons[0]), "mediumPlayBTN");
    EXPECT_EQ(imageName(buttons[1]), "mediumPauseBTN");
    // Pressing the playing row pauses it and clears playingUrl. Pressing it again plays the clip
    // and logs the link again.
    buttons[1]->buttonPressed();
    EXPECT_EQ(section.playingUrl, std::nullopt);
    EXPECT_EQ(imageName(buttons[1]), "mediumPlayBTN");
    platform::LogCapture log;
    buttons[1]->buttonPressed();
    EXPECT_EQ(section.playingUrl, clip("chords.aac"));
    EXPECT_TRUE(KROfflinePlayer::sharedPlayer().isPlaying());
    EXPECT_TRUE(log.contains("Opening link: " + clip("chords.aac"))) << "the row logs every tap";
    // A row without an address plays nothing.
    buttons[2]->buttonPressed();
    EXPECT_EQ(imageName(buttons[2]), "mediumPlayBTN");
}

} // namespace

/*
 * Tests the toolbar panel that hosts a Speak Up screen. Each prepareForContext call gives the
 * panel a fresh screen and drops the previous one, and the new screen's view is sized 300 high at
 * the panel's width. The panel also passes scroll and size blocks through to the screen. The
 * fixture below keeps its screen pointer in step with the panel's current screen. Other tests
 * check that the contact form keeps typed text when it is reopened, and that removing the panel
 * leaves live radio paused.
 */
#include "SpeakUpScreenFixture.hpp"
#include "playback/KRPlaybackManager.hpp"
#include "playback/QDRadioManager.hpp"
#include "playback/radio/FakeStreamPlayer.hpp"
#include "speakup/ui/KRToolbarSpeakUpPanel.hpp"

namespace {

// Reuses the Speak Up fixture's clock, fake audio and screen pointer. The screen pointer is null
// until prepare() has run, so every test calls it before touching screen.
class SpeakUpPanelTest : public SpeakUpScreenTest {
protected:
    // Runs before the base destructor, so the panel and the screen it holds are released while the
    // fake audio and run loop are still installed.
    ~SpeakUpPanelTest() override { panel.reset(); }
    void prepare() {
        panel->prepareForContext(std::make_shared<KRInfoPanelContext>());
        // Points the fixture at the panel's new screen, which drops the fixture's hold on the
        // previous one; the first test relies on this.
        screen = panel->speakUpViewController();
    }
    // Built after the base constructor, so the temp folder and fake audio are already in place. It
    // is 320 by 500, taller than the 300 its screen is given.
    std::shared_ptr<KRToolbarSpeakUpPanel> panel = ui::make<KRToolbarSpeakUpPanel>(ui::Rect(0, 0, 320, 500));
};

TEST_F(SpeakUpPanelTest, HostsOneScreenAtATimeAtItsOwnHeight) {
    std::vector<std::pair<float, float>> sizes;
    panel->setSizeUpdated([&](float w, float h) { sizes.emplace_back(w, h); });
    prepare();
    std::weak_ptr<KRSpeakUpViewController> first = screen;
    auto firstView = screen->view();
    prepare();
    EXPECT_EQ(firstView->superview(), nullptr);
    ASSERT_EQ(panel->subviews().size(), 1u);
    EXPECT_EQ(panel->subviews()[0], screen->view());
    EXPECT_EQ(screen->view()->frame(), ui::Rect(0, 0, 320, 300)) << "300 high whatever the panel is";
    // One size report per prepare, each 320 wide and 0 high.
    EXPECT_EQ(sizes, (std::vector<std::pair<float, float>>{{320, 0}, {320, 0}}));
    screen.reset();
    EXPECT_TRUE(first.expired()) << "a replaced screen is not kept alive by its blocks";
    // Neither does a dropped panel keep its screen.
    std::weak_ptr<KRSpeakUpViewController> second = panel->speakUpViewController();
    // At this point the panel holds the only strong reference, since screen was reset above.
    panel.reset();
    EXPECT_TRUE(second.expired());
}

TEST_F(SpeakUpPanelTest, AFieldThatStartsEditingAsksTheToolbarToScrollBelowItsTop) {
    std::vector<float> positions;
    panel->setScrollToVerticalPosition([&](float y) { positions.push_back(y); });
    prepare();
    auto& name = must(screen->textFieldName());
    name.setFrame(ui::Rect(20, 100, 280, 34));
    screen->textFieldDidBeginEditing(name);
    // The field's bottom edge: y 100 plus height 34 gives 124.
    EXPECT_EQ(positions, std::vector<float>{124});
    // Without the toolbar's block (the drawer's popup) nothing scrolls and nothing breaks.
    panel->setScrollToVerticalPosition(nullptr);
    screen->textFieldDidBeginEditing(name);
    EXPECT_EQ(positions.size(), 1u);
}

TEST_F(SpeakUpPanelTest, TheFormShowsThePlaceholderAndTheStoredContactAndKeepsWhatWasTyped) {
    KRUserData::sharedManager().setContactName(std::string("Kari"));
    KRUserData::sharedManager().setContactNumber(std::string("99"));
    prepare();
    openRecorder();
    recordFor(1);
    screen->audioRecButtonPressed();
    // Lets the recorder's posted finished callback run, so the recording counts as finished before
    // Send is pressed.
    loop->advance(1);
    screen->sendButtonPressed();
    auto& box = must(screen->textViewDescription());
    const std::string placeholder = must(screen->textFieldEmail()).placeholder();
    ASSERT_FALSE(placeholder.empty());
    // The description box starts out showing the email field's placeholder text, so the two must
    // match.
    EXPECT_EQ(box.text(), placeholder);
    EXPECT_EQ(box.layer().borderWidth, 1.0);
    EXPECT_EQ(must(screen->textFieldName()).text(), "Kari");
    EXPECT_EQ(must(screen->textFieldPhone()).text(), "99");
    // Editing a box that shows the placeholder empties it; left empty, the placeholder comes back.
    screen->textViewDidBeginEditing(box);
    EXPECT_EQ(box.text(), "");
    screen->textViewDidEndEditing(box);
    EXPECT_EQ(box.text(), placeholder);
    // What was typed survives closing and opening the form again.
    screen->textViewDidBeginEditing(box);
    box.setText("Hilsen fra hytta");
    screen->textViewDidEndEditing(box);
    must(screen->textFieldName()).setText("Ola");
    screen->backButtonPressed();
    loop->advance(1);
    screen->sendButtonPressed();
    // box was fetched before the form was closed, so this also checks that the same view object is
    // reused rather than rebuilt.
    EXPECT_EQ(box.text(), "Hilsen fra hytta");
    EXPECT_EQ(must(screen->textFieldName()).text(), "Ola");
}

TEST_F(SpeakUpPanelTest, TheLiveRadioPausedForARecordingStaysPausedWhenSpeakUpIsLeft) {
    std::vector<std::shared_ptr<FakeStreamPlayer>> players;
    // Records each stream the radio opens, so the count at the end shows whether leaving started a
    // new one.
    QDRadioManager::setStreamerFactory([&](const std::string& address) -> std::shared_ptr<LiveStreamPlayer> {
        players.push_back(std::make_shared<FakeStreamPlayer>(address));
        return players.back();
    });
    auto& radio = QDRadioManager::sharedManager();
    radio.setStationUrl("http://127.0.0.1:9/live.mp3", "Alpha");
    radio.playRadioStreamWithAlarmFallback(nullptr, 1000);
    ASSERT_FALSE(players.empty());
    // Has the fake stream report that it plays, which the assertion below needs before the test
    // goes on.
    players.back()->announce(Vantor::State::Playing);
    ASSERT_TRUE(radio.isPlaying());

    ui::View host;
    // Gives the panel a superview, so removeFromSuperview below has something to leave.
    host.addSubview(panel);
    prepare();
    openRecorder();
    EXPECT_FALSE(radio.isPlaying()) << "paused for the recording";
    panel->removeFromSuperview();
    EXPECT_FALSE(radio.isPlaying());
    EXPECT_EQ(players.size(), 1u) << "no new stream started behind the listener's back";

    // Undoes the shared radio state and the stream factory so that later tests start with a fresh
    // radio.
    QDRadioManager::resetSharedManager();
    QDRadioManager::setStreamerFactory(nullptr);
    KRPlaybackManager::resetSharedManager();
}

} // namespace

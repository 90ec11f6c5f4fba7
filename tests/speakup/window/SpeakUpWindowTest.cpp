// The Speak Up flow in a real window, by real clicks and keys: record a message from a private
// sound server's input, fill in the form and send it; the files land on the FTP server.

#include "FtpTestServer.hpp"
#include "MainContextWait.hpp"
#include "Must.hpp"
#include "PrivateDisplay.hpp"
#include "PulseTestServer.hpp"
#include "TempFolder.hpp"
#include "TestServer.hpp"
#include "XInput.hpp"
#include "host/GtkWindowHost.hpp"
#include "platform/Folders.hpp"
#include "platform/Settings.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "radio/store/KRUserData.hpp"
#include "speakup/KRFtpManager.hpp"
#include "speakup/ui/KRSpeakUpViewController.hpp"
#include "speakup/ui/KRToolbarSpeakUpPanel.hpp"
#include "ui/AlertOverlay.hpp"
#include "ui/AlertView.hpp"
#include "ui/Button.hpp"

#include <X11/keysym.h>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Started once per process on first use and shared by every test. SetUp skips the test when it
// could not start.
testsupport::PrivateDisplay& display() {
    static testsupport::PrivateDisplay d;
    return d;
}

// The middle of a view, in the window's points.
ui::Point middleOf(const std::shared_ptr<ui::View>& view) {
    return must(view).convertRectTo(must(view).bounds(), nullptr).center();
}

class SpeakUpWindowTest : public ::testing::Test {
protected:
    // The sound and FTP servers start once for the suite and are shared by every test.
    static void SetUpTestSuite() {
        pulse = new testsupport::PulseTestServer;
        ftp = new testsupport::FtpTestServer({.users = {{"listener", "secret"}}});
    }
    static void TearDownTestSuite() {
        delete ftp;
        delete pulse;
    }
    void SetUp() override {
        // Each missing piece, X server, sound server or GTK, skips the test rather than failing
        // it.
        if (!display().ok()) GTEST_SKIP() << "no X server could start: " << display().error();
        if (!pulse->running()) GTEST_SKIP() << "no sound server for the test: " << pulse->failure();
        ASSERT_TRUE(ftp->running()) << ftp->log();
        // GDK_SCALE must be set before GTK initializes to take effect.
        setenv("GDK_SCALE", "2", 1);
        if (!host::GtkWindowHost::initialize()) GTEST_SKIP() << "GTK could not open " << display().name();
        // Points audio capture at the private sound server, whose tone the recording picks up.
        setenv("PULSE_SERVER", pulse->server().c_str(), 1);
        // Keeps the app's files, the recording among them, inside this test's temporary folder.
        platform::Folders::setRoot(root.path());
        platform::Settings::shared().set(platform::setting::WebHost, http.url("/"));
        http.route("/kzo/onairXML/SkoraApp_settings.xml",
                   {.body = "<settings><upload><server>" + ftp->url() +
                            "</server><user>listener</user><password>secret</password></upload></settings>"});
        // Fresh shared managers, so the FTP login and user data come from this test's setup.
        KRFtpManager::resetSharedManager();
        KRUserData::resetSharedManager();
        host = std::make_unique<host::GtkWindowHost>(host::PhoneSize, "Speak Up");
        // Placed 40 points below the top of the window, 320 × 500 in size.
        panel = ui::make<KRToolbarSpeakUpPanel>(ui::Rect(0, 40, 320, 500));
        host->window()->setBackgroundColor(ui::Color::whiteColor());
        host->window()->addSubview(panel);
        auto context = std::make_shared<KRInfoPanelContext>();
        context->channelName = "Alpha 1";
        panel->prepareForContext(context);
        host->show();
        // Allows up to 10 s for the window to appear before anything is clicked.
        ASSERT_TRUE(testsupport::runMainContextUntil([&] { return host->isShowing(); }, 10));
        windowtest::settle(0.3);
    }
    // The panel goes before the host, and a short settle lets pending main-context work run before
    // the shared state is reset.
    void TearDown() override {
        pulse->stopTone();
        panel.reset();
        host.reset();
        windowtest::settle(0.05);
        ui::AlertView::dismissAll();
        KRFtpManager::resetSharedManager();
        KRAdManager::resetSharedManager();
        KRUserData::resetSharedManager();
        platform::Settings::shared().reload();
        platform::Folders::setRoot("");
        unsetenv("PULSE_SERVER");
    }
    void wait(double seconds) { windowtest::settle(seconds); }
    // A loaded machine runs the panels' animations late; this only bounds a broken flow.
    bool until(const std::function<bool()>& condition) {
        return testsupport::runMainContextUntil(condition, 20);
    }
    // Digits only: the keysyms for 0 to 9 are consecutive, so '5' becomes XK_0 + 5, which is XK_5.
    void type(const std::string& digits) {
        for (char c : digits)
            input().key(XK_0 + static_cast<unsigned long>(c - '0'));
    }
    // Made on first use, after SetUp has created the host it sends events to.
    windowtest::XInput& input() {
        if (!xinput) xinput = std::make_unique<windowtest::XInput>(*host);
        return *xinput;
    }

    static inline testsupport::PulseTestServer* pulse = nullptr;
    static inline testsupport::FtpTestServer* ftp = nullptr;
    testsupport::TempFolder root;
    testsupport::TestServer http;
    std::unique_ptr<host::GtkWindowHost> host;
    std::shared_ptr<KRToolbarSpeakUpPanel> panel;
    std::unique_ptr<windowtest::XInput> xinput;
};

TEST_F(SpeakUpWindowTest, ARecordedMessageSentByClicksLandsOnTheServer) {
    auto& screen = must(panel->speakUpViewController());
    // A tone must be playing, so the recording holds more than silence.
    ASSERT_TRUE(pulse->startTone());
    input().click(middleOf(screen.audioButton()));
    ASSERT_TRUE(until([&] { return must(screen.audioRecView()).alpha() == 1; }));
    input().click(middleOf(screen.audioRecButton()));
    // The recorder has 5 s to start after the click.
    ASSERT_TRUE(testsupport::runMainContextUntil([&] { return screen.recording(); }, 5));
    wait(1.5);
    input().click(middleOf(screen.audioRecButton()));
    // Finishing, the file appearing and the send button moving are waited for in that order, each
    // bounded by until().
    ASSERT_TRUE(until([&] { return screen.recordingFinished(); }));
    ASSERT_TRUE(until([&] { return platform::fileExists(KRSpeakUpViewController::recordingPath()); }));
    ASSERT_TRUE(until([&] { return must(screen.sendButton()).frame() != screen.sendButtonFrame(); }));
    const auto recording = platform::readFile(KRSpeakUpViewController::recordingPath());
    // Anything over 1000 bytes counts as real audio rather than an empty container.
    ASSERT_TRUE(recording && recording->size() > 1000) << "the recording is in place when it has ended";
    wait(0.6); // the send button's move, drawn
    // Saved in the test's temporary folder after the send button's move has been drawn.
    ASSERT_TRUE(host->saveScreenshot(root.file("recorded.png")));

    input().click(middleOf(screen.sendButton()));
    ASSERT_TRUE(until([&] { return must(screen.contactDetailsView()).alpha() == 1; }));
    input().click(middleOf(screen.textFieldPhone()));
    ASSERT_TRUE(
        testsupport::runMainContextUntil([&] { return must(screen.textFieldPhone()).isEditing(); }, 5));
    type("555");
    ASSERT_TRUE(
        testsupport::runMainContextUntil([&] { return must(screen.textFieldPhone()).text() == "555"; }, 5));
    input().click(middleOf(screen.contactSendButton()));
    // Waits for either outcome, so a failure reports its message instead of only timing out.
    ASSERT_TRUE(testsupport::runMainContextUntil(
        [&] { return ui::AlertView::visibleAlert("Rezaz") || ui::AlertView::visibleAlert("Error"); }, 30));
    ASSERT_NE(ui::AlertView::visibleAlert("Rezaz"), nullptr)
        << must(ui::AlertView::visibleAlert("Error")).message();

    const auto files = ftp->files("listener");
    ASSERT_EQ(files.size(), 2u);
    // Names are sorted and the side file's suffix is not checked here, so the media file is picked
    // by its .m4a ending.
    const std::string media = files[0].ends_with(".m4a") ? files[0] : files[1];
    EXPECT_NE(media.find("Alpha%201,"), std::string::npos) << media;
    EXPECT_NE(media.find(",audio,"), std::string::npos) << media;
    const auto sent = platform::readFile(ftp->home("listener") + "/" + media);
    ASSERT_TRUE(sent);
    // The server's copy must match the recording as it stood before the send.
    EXPECT_EQ(*sent, *recording);
    // An MPEG-4 file holds "ftyp" at bytes 4 to 7, after the first box's 4-byte size.
    EXPECT_EQ(sent->substr(4, 4), "ftyp") << "an MPEG-4 file";
    EXPECT_TRUE(until([&] { return must(screen.audioButton()).alpha() == 1; })) << "back on the start panel";

    // The thank-you is drawn in the window and answered by a click on its button.
    auto overlay = ui::AlertOverlay::current();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->titleLabel().text(), "Rezaz");
    // Index 0 is the thank-you's only button used here.
    input().click(middleOf(overlay->buttonForIndex(0)));
    EXPECT_TRUE(until([&] { return ui::AlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(ui::AlertOverlay::current(), nullptr);
}

} // namespace

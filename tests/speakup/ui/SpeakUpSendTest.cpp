/*
 * Drives the Speak Up screen inside its toolbar panel through whole sends against a real FTP
 * server, whose login comes from a settings document served by a test HTTP server. The fixture
 * builds the panel and screen and plants that document. Helpers record, fill the form or pick a
 * file, and each test then runs the fixture's event loop until an alert shows. Tests check what
 * landed in the user's FTP home folder, which clearUploads empties before every test. Animations
 * are stepped with loop->advance, so the order and length of those steps matter to what each
 * panel's alpha shows.
 */
#include "FtpTestServer.hpp"
#include "SpeakUpScreenFixture.hpp"
#include "TestServer.hpp"
#include "host/HeadlessImagePicker.hpp"
#include "media/AudioSink.hpp"
#include "media/VideoFileWriter.hpp"
#include "media/ffmpeg/Handles.hpp"
#include "platform/Settings.hpp"
#include "playback/QDRadioManager.hpp"
#include "speakup/KRFtpManager.hpp"
#include "speakup/ui/KRToolbarSpeakUpPanel.hpp"
#include "ui/ProgressOverlay.hpp"

#include <chrono>
#include <filesystem>

namespace {

using testsupport::FtpTestServer;

// Real uploads on loopback take well under a second; this only bounds a broken test.
constexpr std::chrono::seconds WaitLimit{30};

// The screen in its toolbar panel (which fills the form), sending to a real FTP server named by a
// settings document on a real HTTP server.
class SpeakUpSendTest : public SpeakUpScreenTest {
protected:
    // One server for the whole suite, with a single user whose password matches the one useLogin
    // plants by default.
    static void SetUpTestSuite() { ftp = new FtpTestServer({.users = {{"listener", "secret"}}}); }
    static void TearDownTestSuite() {
        delete ftp;
        ftp = nullptr;
    }

    // WebHost must point at this test's HTTP server before anything fetches the settings document.
    // Resetting the shared FTP manager makes it fetch the login again instead of keeping one from
    // an earlier test.
    SpeakUpSendTest() {
        platform::Settings::shared().set(platform::setting::WebHost, http.url("/"));
        KRFtpManager::resetSharedManager();
        useLogin("secret");
    }
    // Takes down the shared overlay, picker, panel and FTP manager, and reloads the settings, so
    // the next test starts without this one's state.
    ~SpeakUpSendTest() override {
        ui::ProgressOverlay::dismiss();
        ui::ImagePicker::setShared(nullptr);
        panel.reset();
        KRFtpManager::resetSharedManager();
        platform::Settings::shared().reload();
    }
    // The FTP server is shared by the suite, so earlier tests' uploads are removed here. Without
    // that, the file counts and the suffix lookups in uploaded() would see them.
    void SetUp() override {
        ASSERT_TRUE(ftp->running()) << ftp->log();
        ftp->clearUploads();
    }

    // Replaces the route each time it is called. A password other than "secret" makes the upload
    // fail with "Not logged in.", as the third test shows.
    void useLogin(const std::string& password) {
        http.route("/kzo/onairXML/SkoraApp_settings.xml",
                   {.body = "<settings><upload><server>" + ftp->url() +
                            "</server><user>listener</user><password>" + password +
                            "</password></upload></settings>"});
    }
    // A null station leaves channelName unset, which the third test sees as a "(null)," prefix on
    // the uploaded name. The screen is also stored in the fixture's screen member that the helpers
    // use.
    std::shared_ptr<KRSpeakUpViewController> openPanel(const char* station = "Alpha 1") {
        panel = ui::make<KRToolbarSpeakUpPanel>(ui::Rect(0, 0, 320, 400));
        auto context = std::make_shared<KRInfoPanelContext>();
        if (station) context->channelName = station;
        panel->prepareForContext(context);
        screen = panel->speakUpViewController();
        return screen;
    }
    // A finished recording with the contact form open.
    void recordAndOpenForm() {
        // Record for 3 s, then press the record button again to stop. Give the panel 1 s to
        // settle, then press send and give the form 0.8 s to appear.
        openRecorder();
        recordFor(3);
        screen->audioRecButtonPressed();
        loop->advance(1);
        screen->sendButtonPressed();
        loop->advance(0.8);
    }
    void fill(const std::string& name, const std::string& number) {
        must(screen->textFieldName()).setText(name);
        must(screen->textFieldPhone()).setText(number);
    }
    // The photo panel, and the file picked with one of its two buttons.
    void pick(const std::string& file, void (KRSpeakUpViewController::*button)()) {
        picker = std::make_shared<host::HeadlessImagePicker>();
        picker->setCameraAvailable(true);
        ui::ImagePicker::setShared(picker);
        picker->queueFile(file);
        openPanel();
        screen->fotoButtonPressed();
        loop->advance(1.0);
        ((*screen).*button)();
        loop->runUntilIdle();
    }
    bool waitForAlert(const char* title) {
        return loop->runUntil([&] { return ui::AlertView::visibleAlert(title) != nullptr; }, WaitLimit);
    }
    // Returns the first matching name in sorted order. It gives "" when the file cannot be read
    // and "<missing>" when no name matches, so a failed comparison shows which of the two
    // happened.
    std::string uploaded(const std::string& suffix) const {
        for (const auto& name : ftp->files("listener"))
            if (name.ends_with(suffix))
                return platform::readFile(ftp->home("listener") + "/" + name).value_or("");
        return "<missing>";
    }

    // Static so one server outlives every test of the suite; it is defined below.
    static FtpTestServer* ftp;
    testsupport::TestServer http;
    std::shared_ptr<KRToolbarSpeakUpPanel> panel;
    std::shared_ptr<host::HeadlessImagePicker> picker;
};

FtpTestServer* SpeakUpSendTest::ftp = nullptr;

TEST_F(SpeakUpSendTest, ARecordingGoesOutOnceAndTheScreenThanksAndReturns) {
    openPanel();
    recordAndOpenForm();
    auto& box = must(screen->textViewDescription());
    // An empty description box shows the email field's placeholder as its text.
    EXPECT_EQ(box.text(), must(screen->textFieldEmail()).placeholder()) << "the placeholder shows";
    fill("Lytter, Radio", "555");
    platform::LogCapture log;
    screen->finalSendButton();
    // Only two files are expected below and one analytics event, so the second press must not
    // start a second upload.
    screen->finalSendButton(); // a double tap
    std::string status;
    ASSERT_TRUE(loop->runUntil(
        [&] {
            // Keeps the last status the overlay showed before the thank-you alert replaced it.
            if (auto overlay = ui::ProgressOverlay::current()) status = overlay->status();
            return ui::AlertView::visibleAlert("Rezaz") != nullptr;
        },
        WaitLimit));
    EXPECT_EQ(status, "Sending");
    EXPECT_EQ(ui::ProgressOverlay::current(), nullptr);
    EXPECT_EQ(must(ui::AlertView::visibleAlert("Rezaz")).message(), "Takk for ditt bidrag");
    const auto files = ftp->files("listener");
    ASSERT_EQ(files.size(), 2u) << "one contribution: a media file and its side file";
    // The station name leads the file name, with its space written as %20.
    EXPECT_TRUE(files[0].starts_with("Alpha%201,")) << files[0];
    // The comma in "Lytter, Radio" does not reach the file name, where fields are separated by
    // commas.
    EXPECT_NE(files[0].find(",audio,Lytter%20Radio,555,email,"), std::string::npos) << files[0];
    EXPECT_EQ(uploaded(".m4a"), audio.bytes);
    // Placeholder text in the box is sent as an empty Description.
    EXPECT_EQ(uploaded(".json"), "{\"Description\":\"\"}") << "the placeholder is no description";
    EXPECT_FALSE(platform::fileExists(KRSpeakUpViewController::recordingPath())) << "a sent recording goes";
    EXPECT_EQ(log.count("AnalyticsEvent: speakUpSendAudio"), 1u);
    // The saved contact name keeps its comma, unlike the file name.
    EXPECT_EQ(KRUserData::sharedManager().contactName(), "Lytter, Radio");
    // Two steps back: the form closes, then the recorder gives way to the start panel.
    loop->advance(0.8 + 1.0 + 1.0);
    EXPECT_EQ(must(screen->contactDetailsView()).alpha(), 0);
    EXPECT_EQ(must(screen->audioButton()).alpha(), 1);
    EXPECT_EQ(must(screen->backButton()).alpha(), 0);
    EXPECT_EQ(log.count("speakUpRecAudioNotSent"), 0u);
    EXPECT_FALSE(screen->isSending());
}

TEST_F(SpeakUpSendTest, ANewRecordingNeitherChangesNorLosesToAnUploadStillWaiting) {
    // 200 KiB, far larger than the later "second", so the upload check below can only match the
    // first recording.
    audio.bytes = std::string(200 * 1024, 'r');
    openPanel();
    recordAndOpenForm();
    fill("First", "1");
    must(screen->textViewDescription()).setText("Hei");
    must(screen->textViewDescription()).setTextColor(ui::Color::black());
    // The upload waits for its login while the listener goes back to the Speak Up tab and records
    // a new message in place of the one sent.
    http.route("/kzo/onairXML/SkoraApp_settings.xml", {.hang = true});
    screen->finalSendButton();
    ASSERT_TRUE(
        loop->runUntil([&] { return http.hits("/kzo/onairXML/SkoraApp_settings.xml") == 1; }, WaitLimit));
    audio.bytes = "second";
    openPanel();
    openRecorder();
    // Once the send has begun, the recording file is already gone from its shared path, so the new
    // recording cannot overwrite what is being sent.
    EXPECT_FALSE(platform::fileExists(KRSpeakUpViewController::recordingPath()));
    recordFor(2);
    screen->audioRecButtonPressed();
    loop->runUntilIdle();
    ASSERT_EQ(platform::readFile(KRSpeakUpViewController::recordingPath()), "second");
    // The assertion below expects the waiting upload to complete after the document is served
    // again.
    useLogin("secret");
    ASSERT_TRUE(waitForAlert("Rezaz"))
        << (ui::AlertView::visibleAlert("Error") ? must(ui::AlertView::visibleAlert("Error")).message()
                                                 : std::string("no report"));
    EXPECT_EQ(uploaded(".m4a"), std::string(200 * 1024, 'r'));
    EXPECT_EQ(uploaded(".json"), "{\"Description\":\"Hei\"}");
    EXPECT_EQ(platform::readFile(KRSpeakUpViewController::recordingPath()), "second") << "the new one stays";
    std::vector<std::string> left;
    // No regular file may remain anywhere under the temporary folder once the upload is done.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(platform::Folders::temporary()))
        if (entry.is_regular_file()) left.push_back(entry.path().filename());
    EXPECT_TRUE(left.empty()) << left.front();
}

TEST_F(SpeakUpSendTest, AFailedUploadSaysWhyAndTheFormStaysToSendAgain) {
    // The server holds the password "secret", so this login is refused.
    useLogin("wrong");
    openPanel(nullptr);
    recordAndOpenForm();
    fill("Lytter", "555");
    screen->finalSendButton();
    ASSERT_TRUE(waitForAlert("Error"));
    auto alert = ui::AlertView::visibleAlert("Error");
    EXPECT_EQ(must(alert).message(), "Not logged in.");
    // The failure alert offers only a single "Ok" button.
    ASSERT_EQ(must(alert).buttons().size(), 1u);
    EXPECT_EQ(must(alert).buttons()[0].title, "Ok");
    EXPECT_EQ(ui::ProgressOverlay::current(), nullptr);
    // Alpha 1 means the form is still open for another try.
    EXPECT_EQ(must(screen->contactDetailsView()).alpha(), 1);
    EXPECT_TRUE(ftp->files("listener").empty());
    ui::AlertView::dismissAll();

    // The FTP client keeps the login it was made with: a corrected document helps from the next start.
    useLogin("secret");
    // Still refused: the shared manager kept the wrong login it was made with.
    screen->finalSendButton();
    ASSERT_TRUE(waitForAlert("Error"));
    EXPECT_TRUE(ftp->files("listener").empty());
    ui::AlertView::dismissAll();
    // A fresh manager fetches the corrected document on the next send.
    KRFtpManager::resetSharedManager();
    screen->finalSendButton();
    ASSERT_TRUE(waitForAlert("Rezaz"));
    const auto files = ftp->files("listener");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(files[0].starts_with("(null),")) << "no station without a channel name: " << files[0];
    EXPECT_EQ(uploaded(".m4a"), audio.bytes);
}

TEST_F(SpeakUpSendTest, APickedPhotoGoesOutAsJpeg) {
    // A 40 × 30 image at scale 1, written as PNG so the upload has to convert it.
    auto image = ui::Image::create(ui::Size{40, 30}, 1);
    const std::string photo = root.path() + "/picked.png";
    ASSERT_TRUE(must(image).writePng(photo));
    pick(photo, &KRSpeakUpViewController::choosePhotoButtonPressed);
    EXPECT_TRUE(screen->sendImage());
    ASSERT_EQ(picker->requests().size(), 1u);
    // The choose-photo button asks for saved photos, not the camera.
    EXPECT_EQ(picker->requests()[0].source, ui::ImagePicker::Source::SavedPhotos);
    loop->advance(0.5);
    // After 0.5 s the send button sits 100 points left of its resting frame.
    EXPECT_EQ(must(screen->sendButton()).frame().x(), screen->sendButtonFrame().x() - 100);
    screen->sendButtonPressed();
    loop->advance(0.8);
    EXPECT_EQ(must(screen->fotoView()).alpha(), 0) << "the photo panel gives way to the form";
    fill("Lytter", "555");
    screen->finalSendButton();
    ASSERT_TRUE(waitForAlert("Rezaz"));
    const auto files = ftp->files("listener");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_NE(files[0].find(",image,"), std::string::npos) << files[0];
    const std::string jpeg = uploaded(".jpg");
    ASSERT_GE(jpeg.size(), 2u);
    // Every JPEG starts with the bytes FF D8, whatever the picked file's format.
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
}

TEST_F(SpeakUpSendTest, ASentPhotoIsNoLongerHeldAndTheNextOneStartsWithAnEmptyDescription) {
    auto image = ui::Image::create(ui::Size{40, 30}, 1);
    const std::string photo = root.path() + "/picked.png";
    ASSERT_TRUE(must(image).writePng(photo));
    pick(photo, &KRSpeakUpViewController::choosePhotoButtonPressed);
    EXPECT_TRUE(screen->holdsUnsentContribution()) << "a pick not sent yet";
    // The listener types as on a keyboard: into the box that has the focus.
    auto describe = [&](const std::string& typed) {
        screen->sendButtonPressed();
        loop->advance(0.8);
        auto& box = must(screen->textViewDescription());
        EXPECT_EQ(box.text(), must(screen->textFieldEmail()).placeholder()) << "a fresh description";
        // insertText goes to the box only while it has the focus, as typed keys would.
        box.becomeFirstResponder();
        box.insertText(typed);
        box.resignFirstResponder();
        fill("Lytter", "555");
        screen->finalSendButton();
        // Checked right after the send, while the upload is still running.
        EXPECT_TRUE(screen->holdsUnsentContribution()) << "an upload running";
        EXPECT_TRUE(waitForAlert("Rezaz"));
        ui::AlertView::dismissAll();
        loop->advance(0.8 + 1.0 + 1.0); // back on the start panel
    };
    describe("Hei fra lytteren");
    EXPECT_EQ(uploaded(".json"), "{\"Description\":\"Hei fra lytteren\"}");
    // The chosen photo stays selected after the send, yet holdsUnsentContribution no longer
    // reports it.
    EXPECT_TRUE(screen->sendImage()) << "the photo stays chosen";
    EXPECT_FALSE(screen->holdsUnsentContribution()) << "a sent photo holds nothing back";

    // Without clearing, uploaded(".json") could find the first round's side file before the new
    // one.
    ftp->clearUploads();
    picker->queueFile(photo);
    screen->fotoButtonPressed();
    loop->advance(1.0);
    screen->choosePhotoButtonPressed();
    loop->runUntilIdle();
    EXPECT_TRUE(screen->holdsUnsentContribution()) << "a new pick";
    describe("Bilde av solnedgang");
    EXPECT_EQ(uploaded(".json"), "{\"Description\":\"Bilde av solnedgang\"}");
}

// The press of record pauses the live radio whatever its state: a stream still connecting would
// otherwise start playing into the recording once its server answers.
TEST_F(SpeakUpSendTest, RecordingSilencesAStreamStillConnecting) {
    // Null sinks keep the radio from opening a real audio device during the test.
    media::setAudioSinkFactory([] { return media::makeNullSink(true); });
    // The stream URL is accepted but never answered, leaving the player in the connecting state.
    http.route("/live.mp3", {.hang = true});
    QDRadioManager::resetSharedManager();
    auto& radio = QDRadioManager::sharedManager();
    radio.setStationUrl(http.url("/live.mp3"), "Alpha 1");
    radio.playRadioStreamWithAlarmFallback(nullptr, 1000);
    // Waits for the request to arrive, so the player is really connecting before recording starts.
    ASSERT_TRUE(loop->runUntil([&] { return http.hits("/live.mp3") == 1; }, WaitLimit));
    ASSERT_TRUE(radio.hasStream());
    ASSERT_FALSE(radio.isPlaying()) << "still waiting for the answer";
    openPanel();
    openRecorder();
    // Opening the recorder discards the connecting player altogether rather than only pausing it.
    EXPECT_FALSE(radio.hasStream()) << "no player left to start when the answer comes";
    EXPECT_TRUE(radio.paused());
    loop->runUntilIdle();
    EXPECT_FALSE(radio.isPlaying());
    // Still one request: nothing asked for the stream again after the player was dropped.
    EXPECT_EQ(http.hits("/live.mp3"), 1u) << "and none started again";
    QDRadioManager::resetSharedManager();
    loop->runUntilIdle();
    // An empty factory is passed after the radio is reset and its pending work has run.
    media::setAudioSinkFactory({});
}

// Two seconds of film, as a camera writes it.
std::string writeFilm(const std::string& path) {
    media::VideoFileWriter writer;
    std::string error;
    if (!writer.open(path, 64, 48, 10, error)) return error;
    auto picture = media::ffmpeg::makeFrame();
    picture->width = 64;
    picture->height = 48;
    // Packed 4:2:2 YUV, two bytes per pixel.
    picture->format = AV_PIX_FMT_YUYV422;
    // Alignment 0 lets FFmpeg choose the buffer alignment itself.
    if (av_frame_get_buffer(picture.get(), 0) < 0) return "no frame";
    // Twenty frames stamped i / 10.0, from 0.0 to 1.9 s, make two seconds at ten per second.
    for (int i = 0; i < 20; ++i)
        if (!writer.write(*picture, i / 10.0, error)) return error;
    return writer.finish(error) ? std::string() : error;
}

TEST_F(SpeakUpSendTest, APickedVideoGoesOutAsTheFileItIs) {
    const std::string film = root.path() + "/film.mov";
    ASSERT_EQ(writeFilm(film), "");
    // The take-photo button goes through the camera, which hands back the queued film.
    pick(film, &KRSpeakUpViewController::takePhotoButtonPressed);
    ASSERT_TRUE(screen->movieSelected());
    ASSERT_EQ(picker->requests().size(), 1u);
    EXPECT_EQ(picker->requests()[0].source, ui::ImagePicker::Source::Camera);
    // The camera request caps a video at 180 seconds.
    EXPECT_EQ(picker->requests()[0].videoMaximumDuration, 180);
    screen->sendButtonPressed();
    loop->advance(0.8);
    fill("Lytter", "555");
    screen->finalSendButton();
    ASSERT_TRUE(waitForAlert("Rezaz"));
    const auto files = ftp->files("listener");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_NE(files[0].find(",video,"), std::string::npos) << files[0];
    // Sent byte for byte as picked, not re-encoded.
    EXPECT_EQ(uploaded(".mov"), platform::readFile(film).value_or("<none>"));
    EXPECT_TRUE(platform::fileExists(film)) << "the listener's own film stays";
}

} // namespace

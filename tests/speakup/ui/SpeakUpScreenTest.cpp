/*
 * Drives a Speak Up screen through the fixture's fake audio and manual clock. The tests cover the
 * recorder's 30 s limit, its tick-driven label and marker, stopping by leaving, failure alerts and
 * playback of a finished recording. They also cover the contact form, the tablet layout, taps
 * outside and presentation over an owner. Each test advances the loop itself, so animations and
 * posted recorder callbacks settle only when it says. The last test repeats record, stop and back
 * many times on one screen and checks every stop with a shared helper.
 */
#include "SpeakUpScreenFixture.hpp"

#include <cmath>

namespace {

TEST_F(SpeakUpScreenTest, ARecordingLeftRunningStopsAtThirtySecondsWithAFullBar) {
    makeScreen();
    openRecorder();
    // Once open, the recorder panel sits at x 0 and is fully shown, while the audio button is
    // disabled.
    EXPECT_EQ(must(screen->audioRecView()).frame().x(), 0);
    EXPECT_EQ(must(screen->audioRecView()).alpha(), 1);
    EXPECT_FALSE(must(screen->audioButton()).isEnabled());
    // The second spent opening the panel comes before the recording starts, so 29.9 s of recording
    // is just under the limit.
    recordFor(29.9);
    EXPECT_TRUE(screen->recording());
    EXPECT_EQ(audio.stops, 0);
    // Crossing 30 s stops the recorder once and fills the bar.
    loop->advance(0.15);
    EXPECT_FALSE(screen->recording());
    EXPECT_TRUE(screen->recordingFinished());
    EXPECT_EQ(audio.stops, 1);
    EXPECT_EQ(must(screen->audioRecLabel()).text(), "30 s");
    EXPECT_DOUBLE_EQ(must(screen->audioRecSlider()).progress(), 1.0);
    EXPECT_EQ(must(screen->recCenter()).alpha(), 0);
    // After another half second, the Send button has slid 100 to the left of its stored frame and
    // the play mark is in.
    loop->advance(0.5);
    EXPECT_EQ(must(screen->sendButton()).frame().x(), screen->sendButtonFrame().x() - 100);
    EXPECT_EQ(must(screen->recPlayCenter()).alpha(), 1);
    // Nothing keeps ticking once it has stopped.
    const std::string label = must(screen->audioRecLabel()).text();
    loop->advance(5);
    EXPECT_EQ(must(screen->audioRecLabel()).text(), label);
}

TEST_F(SpeakUpScreenTest, TheMarkerAndTheSecondsFollowTheProgress) {
    makeScreen();
    openRecorder();
    auto& slider = must(screen->audioRecSlider());
    slider.setFrame(ui::Rect(20, slider.frame().y(), 200, 6));
    // 300 ticks in 15 s means a tick every 0.05 s; the extra 0.001 s makes sure the 300th tick has
    // run.
    recordFor(15.001); // the 300th tick, at 15 s
    EXPECT_EQ(must(screen->audioRecLabel()).text(), "15 s");
    // 15 of 30 seconds.
    EXPECT_NEAR(slider.progress(), 0.5, 1e-6);
    // The slider now spans x 20 to 220, whose midpoint is 120. The marker and label are expected 5
    // to the left of that, at 115.
    EXPECT_NEAR(must(screen->audioRecIndicator()).center().x, 115, 1e-4);
    EXPECT_NEAR(must(screen->audioRecLabel()).center().x, 115, 1e-4);
}

TEST_F(SpeakUpScreenTest, LeavingDuringARecordingStopsRecorderAndClockAtOnce) {
    makeScreen();
    openRecorder();
    recordFor(4.0);
    screen->backButtonPressed();
    // The stop happens inside the back press, before any loop advance.
    EXPECT_EQ(audio.stops, 1);
    EXPECT_FALSE(screen->recording());
    EXPECT_FALSE(screen->recordingFinished());
    const std::string label = must(screen->audioRecLabel()).text();
    // 40 s is past the 30 s limit, so a clock still running would have changed the label.
    loop->advance(40);
    EXPECT_EQ(must(screen->audioRecLabel()).text(), label);
    // The recorder panel has slid fully off to the left, and the start panel's audio button is
    // back and usable.
    EXPECT_EQ(must(screen->audioRecView()).frame().x(), -must(screen->audioRecView()).frame().width());
    EXPECT_EQ(must(screen->audioButton()).alpha(), 1);
    EXPECT_TRUE(must(screen->audioButton()).isEnabled());
    EXPECT_EQ(must(screen->backButton()).alpha(), 0);
}

TEST_F(SpeakUpScreenTest, OnlyAFinishedRecordingLeftUnsentIsCounted) {
    const struct {
        const char* name;
        double recordSeconds; // 0: no recording
        int expected;
    } cases[] = {{"finished recording", 3, 1}, {"no recording", 0, 0}};
    for (const auto& c : cases) {
        makeScreen();
        openRecorder();
        if (c.recordSeconds > 0) {
            recordFor(c.recordSeconds);
            screen->audioRecButtonPressed();
            loop->advance(1);
        }
        // Made after the recording, so only events logged by leaving are counted.
        platform::LogCapture log;
        screen->backButtonPressed();
        loop->advance(1);
        EXPECT_EQ(log.count("AnalyticsEvent: speakUpRecAudioNotSent"), static_cast<size_t>(c.expected))
            << c.name;
    }
}

TEST_F(SpeakUpScreenTest, WithoutAnInputDeviceOrASavedFileTheRecorderStaysIdleAndSaysWhy) {
    struct Case {
        bool noDevice;
        const char* bytes;
        const char* message;
    };
    // In the first case, making the recorder fails. In the second, the recorder runs but saves an
    // empty file, so its finished callback reports failure.
    for (Case c : {Case{true, "AAC", "Ingen mikrofon kunne åpnes for opptaket."},
                   Case{false, "", "Opptaket kunne ikke lagres."}}) {
        SCOPED_TRACE(c.message);
        audio.noDevice = c.noDevice;
        audio.bytes = c.bytes;
        makeScreen();
        openRecorder();
        recordFor(3);
        // In the no-device case recording never started, so there is nothing to stop.
        if (screen->recording()) screen->audioRecButtonPressed(); // stop: nothing is saved
        loop->advance(1);
        EXPECT_FALSE(screen->recording());
        EXPECT_FALSE(screen->recordingFinished());
        EXPECT_FALSE(screen->holdsUnsentContribution());
        EXPECT_EQ(must(screen->audioRecLabel()).text(), "0 s");
        EXPECT_EQ(must(screen->sendButton()).frame(), screen->sendButtonFrame());
        auto alert = ui::AlertView::visibleAlert("Error");
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->message(), c.message);
        // Cleared so the next case finds only its own alert.
        ui::AlertView::dismissAll();
    }
}

TEST_F(SpeakUpScreenTest, AFinishedRecordingPlaysAndStopsFromTheRecordButton) {
    makeScreen();
    openRecorder();
    recordFor(2);
    // Stops the 2 s recording; the advance lets the posted finished callback run.
    screen->audioRecButtonPressed();
    loop->advance(1);
    // With a finished recording, the same button now starts playback.
    screen->audioRecButtonPressed();
    EXPECT_TRUE(screen->playing());
    EXPECT_TRUE(audio.playing);
    EXPECT_EQ(must(must(screen->recPlayCenter()).image()).name(), "pauseBTNspeakup");
    screen->audioRecButtonPressed();
    EXPECT_FALSE(screen->playing());
    EXPECT_FALSE(audio.playing);
    EXPECT_EQ(must(must(screen->recPlayCenter()).image()).name(), "playBTNspeakup");
    EXPECT_EQ(audio.recordings, 1) << "a finished recording's button plays; it does not record again";
}

TEST_F(SpeakUpScreenTest, OnATabletTheRecorderOnlyFadesWhileThePhotoPanelMoves) {
    // Declared after the fixture's phone screen, so the tablet size holds for this test only.
    ui::ScopedScreen tablet{{768, 1024}};
    makeScreen();
    const double titleLeft = screen->constraintTitleLeft();
    openRecorder();
    EXPECT_EQ(must(screen->audioRecView()).frame().x(), 0);
    EXPECT_EQ(must(screen->audioRecView()).alpha(), 1);
    // On a tablet, opening the recorder leaves the title's left constraint alone.
    EXPECT_EQ(screen->constraintTitleLeft(), titleLeft);
    screen->backButtonPressed();
    loop->advance(1);
    // Closing leaves the panel in place and only fades it out.
    EXPECT_EQ(must(screen->audioRecView()).frame().x(), 0);
    EXPECT_EQ(must(screen->audioRecView()).alpha(), 0);
    screen->fotoButtonPressed();
    loop->advance(1);
    EXPECT_EQ(must(screen->fotoView()).frame().x(), 0);
    screen->backButtonPressed();
    loop->advance(1);
    // The photo panel, unlike the recorder, still slides out to minus its width.
    EXPECT_EQ(must(screen->fotoView()).frame().x(), -must(screen->fotoView()).frame().width());
}

TEST_F(SpeakUpScreenTest, TheContactFormScrollsOnAPhoneOnly) {
    for (bool tablet : {false, true}) {
        // Set only in a tablet round and destroyed at the end of it, so the phone size returns for
        // the next round.
        std::optional<ui::ScopedScreen> size;
        if (tablet) size.emplace(ui::Size{768, 1024});
        makeScreen();
        int visible = 0;
        screen->setOnContactFormVisible([&] { ++visible; });
        openRecorder();
        recordFor(1);
        screen->audioRecButtonPressed();
        loop->advance(1);
        screen->sendButtonPressed();
        // The visibility block fires once, straight from the send press.
        EXPECT_EQ(visible, 1);
        loop->advance(0.8);
        auto& form = must(screen->contactDetailsView());
        EXPECT_EQ(form.alpha(), 1);
        EXPECT_EQ(must(screen->audioRecView()).alpha(), 0);
        EXPECT_EQ(must(screen->sendButton()).alpha(), 0);
        if (!tablet) {
            EXPECT_TRUE(form.isScrollEnabled());
            // The phone must have this exact scroll content size; on the tablet the test only
            // requires it to differ.
            EXPECT_EQ(form.contentSize(), (ui::Size{320, 226}));
        } else {
            EXPECT_NE(form.contentSize(), (ui::Size{320, 226}));
        }
        // Back closes the form and brings the medium's panel back.
        screen->backButtonPressed();
        loop->advance(0.8);
        EXPECT_EQ(form.alpha(), 0);
        EXPECT_EQ(must(screen->audioRecView()).alpha(), 1);
        // Closing the form keeps the finished recording.
        EXPECT_TRUE(screen->recordingFinished());
    }
}

TEST_F(SpeakUpScreenTest, ATapOutsideActsAsTheBackButtonOnlyOverIt) {
    makeScreen();
    // The tap is 150 below the back button, on the start panel, where there is nothing to go back
    // from.
    screen->tappedOutsideAtPoint(must(screen->backButton()).frame().center() + ui::Point{0, 150});
    EXPECT_EQ(must(screen->audioButton()).alpha(), 1) << "the start panel has no step back";
    openRecorder();
    // A tap at the back button's own center leaves the recorder open.
    screen->tappedOutsideAtPoint(must(screen->backButton()).frame().center());
    loop->advance(1);
    EXPECT_EQ(must(screen->audioRecView()).alpha(), 1);
    // A tap 150 below the back button closes the recorder as the back button would.
    screen->tappedOutsideAtPoint(must(screen->backButton()).frame().center() + ui::Point{0, 150});
    loop->advance(1);
    EXPECT_EQ(must(screen->audioRecView()).alpha(), 0);
}

TEST_F(SpeakUpScreenTest, PresentedOverItsOwnerItFadesInAndClosesAway) {
    auto owner = std::make_shared<ui::ViewController>();
    auto ownerView = owner->view();
    makeScreen();
    // The screen's view is placed inside a backing view that fills the owner's view, not added to
    // the owner's view directly.
    screen->presentControllerInController(owner);
    ASSERT_EQ(ownerView->subviews().size(), 1u);
    const auto backing = ownerView->subviews()[0];
    EXPECT_EQ(backing->frame(), ownerView->bounds());
    EXPECT_EQ(screen->view()->superview(), backing.get());
    EXPECT_EQ(screen->view()->frame().origin, (ui::Point{15, 154}));
    EXPECT_DOUBLE_EQ(screen->view()->alpha(), 0.85);
    EXPECT_TRUE(screen->view()->transform().isIdentity());
    screen->closeButonPressed();
    // The backing stays until the 0.5 s fade has run.
    EXPECT_EQ(ownerView->subviews().size(), 1u) << "it fades out first";
    loop->advance(0.5);
    EXPECT_TRUE(ownerView->subviews().empty());
    EXPECT_EQ(screen->view()->alpha(), 0);
}

} // namespace

namespace {

// What a listener sees of the recorder once a stop has settled: the play mark drawn over the record
// button, no recording dot, and the Send button drawn where the form is reached from.
void expectUsableAfterStop(KRSpeakUpViewController& screen) {
    EXPECT_TRUE(screen.recordingFinished());
    EXPECT_DOUBLE_EQ(must(screen.recPlayCenter()).presentation().alpha, 1.0) << "no play mark";
    EXPECT_DOUBLE_EQ(must(screen.recCenter()).presentation().alpha, 0.0) << "the recording dot stayed";
    auto& send = must(screen.sendButton());
    // Send is expected 100 to the left of its stored frame, as in the 30 s test.
    EXPECT_DOUBLE_EQ(send.presentation().frame().x(), screen.sendButtonFrame().x() - 100) << "no Send";
    EXPECT_DOUBLE_EQ(send.presentation().alpha, 1.0);
    // The record button must accept the next press, which plays the finished recording.
    EXPECT_TRUE(must(screen.audioRecButton()).isEnabled());
}

} // namespace

// The stop path at every phase of the clock's ticks and of the dot's blink, ten recordings in a row
// on one screen, each left again by the back button: every stop settles on the play mark and Send.
TEST_F(SpeakUpScreenTest, EveryStopAtAnyMomentSettlesOnThePlayMarkAndSend) {
    // One screen serves all 120 rounds, so state left behind by one stop would show up in the
    // next.
    makeScreen();
    for (int recording = 0; recording < 10; ++recording) {
        for (int phase = 0; phase < 12; ++phase) {
            SCOPED_TRACE("recording " + std::to_string(recording) + ", phase " + std::to_string(phase));
            openRecorder();
            // Lengths run from 0.4 s up to 0.4 + 9 × 0.31 + 11 × 0.083 = 4.103 s, well under the
            // 30 s limit. The 0.083 s steps land at varying points between the 0.05 s ticks.
            recordFor(0.4 + recording * 0.31 + phase * 0.083);
            ASSERT_TRUE(screen->recording());
            screen->audioRecButtonPressed();
            // Once the play mark has come in (its fade takes the panels' half second).
            loop->advance(SpeakUpLayout::PanelDuration + 0.01);
            expectUsableAfterStop(*screen);
            screen->backButtonPressed();
            // 1.1 s lets the closing finish, so the next openRecorder starts from the start panel.
            loop->advance(1.1);
        }
    }
}

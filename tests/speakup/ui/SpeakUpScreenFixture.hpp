/*
 * Points the folders at a fresh temp directory, resets stored user data and installs recorder and
 * player factories that hand out scripted fakes sharing one AudioScript; the destructor tears all
 * of this down again. Tests set the script's fields before making a screen and read its counters
 * afterwards. openRecorder and recordFor drive the screen through the manual run loop, so time
 * passes only when a test advances it.
 */
#pragma once
// A Speak Up screen on the virtual clock, with a recorder and player that stand in for the sound
// devices: the recorder writes its bytes to the recording file when stopped, as the real one
// renames its finished file into place.

#include "../Must.hpp"
#include "TempFolder.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "radio/store/KRUserData.hpp"
#include "speakup/ui/KRSpeakUpViewController.hpp"
#include "ui/AlertView.hpp"
#include "ui/Animation.hpp"
#include "ui/Screen.hpp"

#include <gtest/gtest.h>

// Shared between the fixture and every fake it makes. Tests set noDevice and bytes; the fakes
// count creations, recordings and stops, and mirror playback in playing.
struct AudioScript {
    bool noDevice = false; // making the recorder fails
    // Written to the recording file on stop. An empty value makes the finished callback report
    // failure.
    std::string bytes = "AAC-in-MP4";
    int made = 0;
    int recordings = 0;
    int stops = 0;
    bool playing = false;
};

class ScriptedRecorder : public SpeakUpRecorder {
public:
    ScriptedRecorder(std::string path, Callbacks callbacks, AudioScript& script)
        : path_(std::move(path))
        , callbacks_(std::move(callbacks))
        , script_(script) {}
    bool prepareToRecord(std::string&) override { return true; }
    bool record(std::string&) override {
        recording_ = true;
        ++script_.recordings;
        return true;
    }
    void stop() override {
        // A second stop, or a stop with no recording running, does nothing, so stops counts only
        // real stops.
        if (!recording_) return;
        recording_ = false;
        ++script_.stops;
        platform::writeFileAtomically(path_, script_.bytes);
        // Posted rather than called, so the screen learns the outcome only when the run loop next
        // advances. ok is false when bytes is empty.
        platform::post([done = callbacks_.finished, ok = !script_.bytes.empty()] { done(ok); });
    }
    bool isRecording() const override { return recording_; }

private:
    std::string path_;
    Callbacks callbacks_;
    AudioScript& script_;
    bool recording_ = false;
};

class ScriptedPlayer : public SpeakUpPlayer {
public:
    ScriptedPlayer(Callbacks callbacks, AudioScript& script)
        : callbacks_(std::move(callbacks))
        , script_(script) {}
    void play() override { script_.playing = true; }
    void stop() override { script_.playing = false; }

private:
    Callbacks callbacks_;
    AudioScript& script_;
};

class SpeakUpScreenTest : public ::testing::Test {
protected:
    SpeakUpScreenTest() {
        platform::Folders::setRoot(root.path());
        KRUserData::resetSharedManager();
        // Both factories capture this, so the destructor replaces them before the fixture's
        // members are destroyed.
        SpeakUpAudio::install(
            SpeakUpAudio{[this](const std::string& path, SpeakUpRecorder::Callbacks callbacks,
                                std::string& error) -> std::unique_ptr<SpeakUpRecorder> {
                             // Fails the way a missing input device would: an error text and no
                             // recorder, with made left unchanged.
                             if (audio.noDevice) {
                                 error = "no input device";
                                 return nullptr;
                             }
                             ++audio.made;
                             return std::make_unique<ScriptedRecorder>(path, std::move(callbacks), audio);
                         },
                         [this](const std::string&, SpeakUpPlayer::Callbacks callbacks, std::string&) {
                             return std::make_unique<ScriptedPlayer>(std::move(callbacks), audio);
                         }});
    }
    ~SpeakUpScreenTest() override {
        // Releases the controller first, while the fake audio, alerts and run loop it may still
        // use are installed.
        screen.reset();
        ui::cancelAllAnimations();
        ui::AlertView::dismissAll();
        // Removes the factories that capture this fixture.
        SpeakUpAudio::install({});
        KRAdManager::resetSharedManager();
        KRUserData::resetSharedManager();
        platform::Folders::setRoot("");
    }

    std::shared_ptr<KRSpeakUpViewController> makeScreen() {
        // Replaces any earlier screen, so tests that loop start each round on a new controller.
        screen = std::make_shared<KRSpeakUpViewController>();
        // Touching view() loads the layout. EXPECT rather than ASSERT lets the test go on, and
        // must() aborts later if an outlet stayed empty.
        screen->view();
        EXPECT_NE(screen->audioRecView(), nullptr) << "the layout file did not load";
        return screen;
    }
    // The recorder panel, open and idle (its opening takes two 0.5 s steps).
    void openRecorder() {
        screen->audioButtonPressed();
        loop->advance(1.0);
    }
    void recordFor(double seconds) {
        screen->audioRecButtonPressed();
        loop->advance(seconds);
    }

    testsupport::TempFolder root;
    platform::ScopedManualRunLoop loop;
    ui::ScopedScreen phone{ui::Screen::DefaultPhoneSize};
    AudioScript audio;
    std::shared_ptr<KRSpeakUpViewController> screen;
};

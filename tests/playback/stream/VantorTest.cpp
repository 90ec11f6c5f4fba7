// The stream player's behaviour that needs no network.
#include "StreamTestSupport.hpp"
#include "platform/Log.hpp"

#include <gtest/gtest.h>

namespace {

// Codes that have an entry get their own text, and the listed codes 14 and 16 both map to the same
// dispose text; any other code, negative ones included, gets the generic playback-failed text.
TEST(Vantor, ErrorTextsFollowTheTable) {
    EXPECT_EQ(Vantor::stringForErrorCode(0), "No error.");
    EXPECT_EQ(Vantor::stringForErrorCode(7), "No audio data found.");
    EXPECT_EQ(Vantor::stringForErrorCode(14), "Audio queue dispose failed.");
    EXPECT_EQ(Vantor::stringForErrorCode(16), "Audio queue dispose failed.");
    // The buffer-size name is part of the returned text itself, so it is compared literally.
    EXPECT_EQ(Vantor::stringForErrorCode(21), "Audio packets are larger than kAQDefaultBufSize.");
    for (int code : {19, 22, 100, -1})
        EXPECT_EQ(Vantor::stringForErrorCode(code), "Audio playback failed");
}

// The lookup is exact and case-sensitive, so "MP3" does not match "mp3". Upper-case, empty and
// unknown extensions all fall back to AACADTS, the same hint as "aac".
TEST(Vantor, HintsComeFromTheExactExtension) {
    using media::FileType;
    const std::vector<std::pair<const char*, FileType>> table = {
        {"mp3", FileType::MP3},   {"wav", FileType::WAVE},    {"aifc", FileType::AIFC},
        {"aiff", FileType::AIFF}, {"m4a", FileType::M4A},     {"mp4", FileType::MPEG4},
        {"caf", FileType::CAF},   {"aac", FileType::AACADTS}, {"MP3", FileType::AACADTS},
        {"", FileType::AACADTS},  {"ogg", FileType::AACADTS},
    };
    for (const auto& [extension, type] : table)
        EXPECT_EQ(Vantor::hintForFileExtension(extension), type) << extension;
}

TEST(Vantor, UserAgentLeavesOutControlCharacters) {
    // The result has the form first argument, "/iOS-", second argument, "-", third argument, and
    // spaces inside the last part are kept.
    EXPECT_EQ(Vantor::userAgentFor("GqiWvlu", "PinePhone", "NRK P1"), "GqiWvlu/iOS-PinePhone-NRK P1");
    // Newline, carriage return, tab and DEL are dropped wherever they occur. The header-looking
    // text survives only as harmless characters on the same line, because the line breaks around
    // it are removed.
    EXPECT_EQ(Vantor::userAgentFor("GqiWvlu", "PC\n", "P1\r\nX-Injected: 1\t\x7f"),
              "GqiWvlu/iOS-PC-P1X-Injected: 1");
    // Non-ASCII letters are not control characters and pass through unchanged.
    EXPECT_EQ(Vantor::userAgentFor("GqiWvlu", "PC", "Østlandssendingen"), "GqiWvlu/iOS-PC-Østlandssendingen");
}

TEST(Vantor, OnlyHttpAddressesMakeAPlayer) {
    // A port, a query and a path are all allowed, as long as the scheme is http or https.
    EXPECT_NE(Vantor::initWithURL("http://127.0.0.1:1/live.mp3?GqiWvlu&iOS"), nullptr);
    EXPECT_NE(Vantor::initWithURL("https://radio.example/p1"), nullptr);
    for (const char* bad : {"", "not a url", "ftp://host/x.mp3", "file:///etc/passwd", "http://"})
        EXPECT_EQ(Vantor::initWithURL(bad), nullptr) << bad;
}

// The recorder is attached before any call, so any state change from pause or stop would show up
// in its list.
TEST(Vantor, ANewPlayerIsIdleAndIgnoresPauseAndStop) {
    platform::ScopedManualRunLoop loop;
    auto player = Vantor::initWithURL("http://127.0.0.1:1/live.mp3");
    streamtest::StateRecorder recorder(*player);
    EXPECT_EQ(player->state(), Vantor::State::Initialized);
    EXPECT_FALSE(player->isWaiting());
    EXPECT_FALSE(player->isFinishing());
    EXPECT_FALSE(player->runLoopShouldExit());
    EXPECT_EQ(player->volume(), 1.0f);
    // Pause and stop on a player that never started are no-ops: the state stays Initialized and
    // the stop reason stays NoStop.
    player->pause();
    player->stop();
    // Any work that pause or stop queued on the run loop runs here, before the state is checked.
    loop->runUntilIdle();
    EXPECT_EQ(player->state(), Vantor::State::Initialized);
    EXPECT_EQ(player->stopReason(), Vantor::StopReason::NoStop);
    EXPECT_TRUE(recorder.states.empty());
}

TEST(Vantor, VolumeIsStoredAndLoggedWithADecimalPoint) {
    platform::LogCapture log;
    auto player = Vantor::initWithURL("http://127.0.0.1:1/live.mp3");
    // The log prints the volume with six decimals, so 0.5 appears as "0.500000".
    player->setCurrentVolume(0.5f);
    player->setCurrentVolume(0.0f);
    EXPECT_EQ(player->volume(), 0.0f);
    EXPECT_TRUE(log.contains("AudioStream: setCurentVolume: 0.500000"));
    // Only the change to zero logs "Muting", and it logs it once. Without an audio queue the
    // volume is only stored, never applied.
    EXPECT_EQ(log.count("Muting"), 1u);
    EXPECT_EQ(log.count("Setting volume property"), 0u) << "no queue yet";
}

TEST(Vantor, NotificationsCarryTheirState) {
    platform::Notification note{
        std::string(Vantor::StatusChangedNotification), nullptr,
        platform::Dictionary{
            {std::string(Vantor::StateKey), platform::Value(vantor::toInt(Vantor::State::Buffering))}}};
    // The state travels as its integer under StateKey, and toInt gives that integer.
    EXPECT_EQ(Vantor::stateFromNotification(note), Vantor::State::Buffering);
    note.userInfo = platform::Dictionary{{std::string(Vantor::StateKey), platform::Value(12)}};
    // 12 maps to no State, so no state is returned.
    EXPECT_EQ(Vantor::stateFromNotification(note), std::nullopt);
    // The right key and value under another notification name are rejected as well.
    note.name = "Other";
    EXPECT_EQ(Vantor::stateFromNotification(note), std::nullopt);
}

} // namespace

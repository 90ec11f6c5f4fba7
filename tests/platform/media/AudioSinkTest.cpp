/*
 * Covers the audio sinks: the layout of the WAV sink's file and its failure log, how the null sink
 * and a paced WAV sink hold writes to the rate of play and how interrupt() cuts a waiting write
 * short, how the factory picks a sink from the AudioOut setting or from an installed factory, and
 * how the shared audio session passes raised interruptions on. The factory and session tests
 * change process-wide state and set it back at their end: the factory to none, the setting to null
 * and the listener to empty.
 */
#include "media/AudioSink.hpp"

#include "media/AudioSession.hpp"
#include "platform/Log.hpp"
#include "platform/Settings.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Little-endian 32-bit value at byte offset `at`, read with unchecked indexing, so the caller must
// know that four bytes are there.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
           (std::uint32_t(b[at + 3]) << 24);
}

// The process id in the name keeps test runs that overlap from writing the same file in /tmp.
std::string tempPath(const char* name) {
    return "/tmp/skora-media-test-" + std::to_string(getpid()) + "-" + name;
}

TEST(WavSink, WritesAPlayableFileWithTheRightSizes) {
    std::string path = tempPath("out.wav");
    auto sink = media::makeWavSink(path);
    ASSERT_TRUE(sink->open({22050, 1}));
    std::vector<std::int16_t> samples = {0, 1000, -1000, 32767, -32768};
    ASSERT_TRUE(sink->write(samples.data(), samples.size()));
    sink->drain();
    auto partial = readAll(path);
    // Five 16-bit mono samples make 10 data bytes, and offset 40 holds the data chunk's size, so
    // drain() must already have rewritten the header, not only close().
    EXPECT_EQ(le32(partial, 40), 10u) << "sizes are current after a drain";
    ASSERT_TRUE(sink->write(samples.data(), 2));
    sink->close();
    auto b = readAll(path);
    // Seven samples in all make 14 data bytes after the 44-byte header; the RIFF size at offset 4
    // counts everything after its first 8 bytes, so it is 36 + 14.
    ASSERT_EQ(b.size(), 44u + 14);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(le32(b, 4), 36u + 14);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(b, 24), 22050u);
    EXPECT_EQ(b[22], 1);  // channels
    EXPECT_EQ(b[34], 16); // bits
    EXPECT_EQ(le32(b, 40), 14u);
    EXPECT_EQ(b[44 + 6], 0xff); // 32767 little-endian
    EXPECT_EQ(b[44 + 7], 0x7f);
    std::remove(path.c_str());
}

TEST(WavSink, AFolderThatCannotBeWrittenFailsOpenWithALogLine) {
    platform::LogCapture log;
    auto sink = media::makeWavSink("/nonexistent-folder/out.wav");
    EXPECT_FALSE(sink->open({44100, 2}));
    EXPECT_EQ(log.count("WAV sink: cannot write"), 1u);
}

TEST(NullSink, PacedTakesAudioAtTheRateOfPlayUnpacedAtOnce) {
    // Buffers are sized in samples for stereo at 8000 Hz, while write counts frames: 16000 samples
    // hold one second, and the half-minute buffer backs the 240000-frame write that interrupt()
    // must end early.
    std::vector<std::int16_t> second(2 * 8000, 0);
    std::vector<std::int16_t> halfMinute(2 * 8000 * 30, 0);
    // The null sink and a WAV file standing in for the device both take audio as a device would.
    std::unique_ptr<media::AudioSink> pacedSinks[] = {media::makeNullSink(true),
                                                      media::makeWavSink(tempPath("paced.wav"), true)};
    for (auto& paced : pacedSinks) {
        SCOPED_TRACE(paced->name());
        ASSERT_TRUE(paced->open({8000, 2}));
        // Four writes of 2000 frames are one second of audio in all at 8000 Hz.
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 4; ++i)
            paced->write(second.data(), 2000); // one second
        // Writes may run ahead by a device's buffer, no more: at least 0.8 s have passed.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(800));

        // interrupt() ends a write that waits.
        std::thread stopper([&] {
            // The 50 ms delay lets the long write begin waiting before interrupt() is called;
            // finishing in under 10 s of its 30 s shows the wait was cut short.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            paced->interrupt();
        });
        start = std::chrono::steady_clock::now();
        paced->write(halfMinute.data(), 8000 * 30);
        stopper.join();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        paced->close();
    }

    // Unpaced, there is no timing check, only that each of 100 one-second writes is taken.
    auto unpaced = media::makeNullSink(false);
    ASSERT_TRUE(unpaced->open({8000, 2}));
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(unpaced->write(second.data(), 8000));
}

TEST(AudioSinkFactory, FollowsTheAudioOutSetting) {
    auto& settings = platform::Settings::shared();
    settings.set(platform::setting::AudioOut, "null");
    EXPECT_EQ(media::makeAudioSink()->name(), "null");
    std::string wav = tempPath("factory.wav");
    settings.set(platform::setting::AudioOut, wav);
    EXPECT_EQ(media::makeAudioSink()->name(), "wav:" + wav);

    // The device, or the null sink with one log line for the whole process when none opens.
    settings.set(platform::setting::AudioOut, "device");
    platform::LogCapture log;
    // Made twice so that a second fallback to the null sink shows the log line is not repeated; a
    // machine may or may not have a device, so either name passes.
    for (int i = 0; i < 2; ++i) {
        auto sink = media::makeAudioSink();
        ASSERT_TRUE(sink->open({44100, 2}));
        EXPECT_TRUE(sink->name() == "pulse" || sink->name() == "null") << sink->name();
        if (sink->name() == "null") {
            EXPECT_LE(log.count("no sound device"), 1u);
        }
        sink->close();
    }

    // An installed factory wins over the setting; the empty factory at the end hands the choice
    // back to the setting.
    media::setAudioSinkFactory([] { return media::makeNullSink(false); });
    EXPECT_EQ(media::makeAudioSink()->name(), "null (unpaced)");
    media::setAudioSinkFactory({});
    settings.set(platform::setting::AudioOut, "null");
}

TEST(AudioSession, RaisedInterruptionsReachTheListener) {
    auto& session = media::AudioSession::shared();
    std::vector<int> seen;
    session.initialize([&](int state) { seen.push_back(state); });
    EXPECT_TRUE(session.setCategory("MediaPlayback"));
    EXPECT_TRUE(session.setActive(true));
    // Begin reaches the listener as 1 and End as 0, and neither changes the category or the active
    // flag.
    session.raiseInterruption(media::AudioSession::BeginInterruption);
    session.raiseInterruption(media::AudioSession::EndInterruption);
    EXPECT_EQ(seen, (std::vector<int>{1, 0}));
    EXPECT_EQ(session.category(), "MediaPlayback");
    EXPECT_TRUE(session.active());
    // Clearing the listener keeps the session from calling the lambda that captures the local
    // vector after the test ends.
    session.initialize({});
}

} // namespace

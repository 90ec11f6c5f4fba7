/*
 * Tests media::AudioQueue output playback against fixture audio files. load splits a file into
 * packets with AudioStreamParser. Harness builds a queue whose sink is a CaptureSink writing into
 * a shared Capture, counts buffers handed back through the output callback, and records each
 * IsRunning report. Most tests follow the same order: enqueue, start, stop(false), then
 * waitForReports(2) for the true/false pair. They then check the captured format, frame counts and
 * loudness, and how stop, pause, dispose and bad input behave.
 */
#include "media/AudioQueue.hpp"

#include "CaptureSink.hpp"
#include "media/AudioStreamParser.hpp"

#include <atomic>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <thread>

using media::AudioQueue;
using media::AudioQueueBuffer;
using namespace std::chrono_literals;

namespace {

struct Stream {
    media::StreamDescription format;
    std::vector<std::vector<std::uint8_t>> packets;
    std::vector<std::uint8_t> cookie;
};

// The parser's callback copies each packet out of the parsed bytes using its description's offset
// and size. The format and cookie are read only after parseBytes has seen the whole file. A
// missing file yields no bytes and so no packets.
Stream load(const std::string& name, media::FileType hint) {
    std::ifstream in(std::string(SKORA_AUDIO_FIXTURES) + "/" + name, std::ios::binary);
    std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    Stream s;
    auto parser = media::AudioStreamParser::open(
        hint, {},
        [&](const std::uint8_t* d, std::uint32_t, std::uint32_t n, const media::PacketDescription* p) {
            for (std::uint32_t i = 0; i < n; ++i)
                s.packets.emplace_back(d + p[i].startOffset, d + p[i].startOffset + p[i].dataByteSize);
        });
    parser->parseBytes(bytes.data(), bytes.size());
    parser->dataFormat(&s.format);
    parser->magicCookieData(&s.cookie);
    return s;
}

// A queue on a capture sink that counts handed-back buffers and running reports.
struct Harness {
    // The sink factory copies this shared_ptr, so every sink the queue makes writes into this same
    // Capture, and the Capture stays alive while a sink holds it.
    std::shared_ptr<Capture> capture = std::make_shared<Capture>();
    std::unique_ptr<AudioQueue> queue;
    // Incremented from the output callback while tests read it during playback, hence atomic.
    std::atomic<int> handedBack{0};
    std::mutex mutex;
    std::vector<bool> runningReports;
    std::condition_variable reported;

    explicit Harness(const media::StreamDescription& format) {
        // Starting at -1 makes the EXPECT fail if newOutput never writes a status.
        media::Status status = -1;
        queue = AudioQueue::newOutput(
            format, [this](AudioQueue*, AudioQueueBuffer*) { ++handedBack; }, &status,
            [c = capture] { return std::make_unique<CaptureSink>(c); });
        EXPECT_EQ(status, 0);
        // Each report appends the queue's current isRunning under the mutex. A start followed by a
        // stop therefore gives {true, false}.
        queue->addPropertyListener(AudioQueue::Property::IsRunning,
                                   [this](AudioQueue* q, AudioQueue::Property) {
                                       std::lock_guard lock(mutex);
                                       runningReports.push_back(q->isRunning());
                                       reported.notify_all();
                                   });
    }
    bool waitForReports(std::size_t count) {
        std::unique_lock lock(mutex);
        // Gives up after 10 seconds and returns false, which the tests turn into an assertion
        // failure.
        return reported.wait_for(lock, 10s, [&] { return runningReports.size() >= count; });
    }
    // Packs packets into buffers of the given size and enqueues them; returns the buffers used.
    int enqueue(const Stream& s, std::size_t first, std::size_t count, std::uint32_t bufferSize = 4096) {
        int buffers = 0;
        std::size_t i = first;
        while (i < first + count) {
            AudioQueueBuffer* buffer = nullptr;
            EXPECT_EQ(queue->allocateBuffer(bufferSize, &buffer), 0);
            std::vector<media::PacketDescription> descs;
            std::uint32_t filled = 0;
            // Packs greedily, whole packets only. For example, with 418-byte packets and
            // bufferSize 2048, four fit (1672 bytes) and a fifth (2090) starts the next buffer.
            while (i < first + count && filled + s.packets[i].size() <= bufferSize) {
                std::copy(s.packets[i].begin(), s.packets[i].end(), buffer->data() + filled);
                descs.push_back({filled, 0, std::uint32_t(s.packets[i].size())});
                filled += std::uint32_t(s.packets[i].size());
                ++i;
            }
            // The byte size is what was filled, not the buffer's capacity.
            buffer->audioDataByteSize = filled;
            EXPECT_EQ(queue->enqueueBuffer(buffer, std::uint32_t(descs.size()), descs.data()), 0);
            ++buffers;
        }
        return buffers;
    }
};

struct DecodeCase {
    const char* file;
    media::FileType hint;
    int sampleRate;
    int channels;
};

// Makes gtest print only the fixture file name for a case.
void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << c.file;
}

// Test names must be identifiers, so "chords-mono22k.mp3" becomes "chords_mono22k_mp3".
std::string decodeCaseName(const ::testing::TestParamInfo<DecodeCase>& param) {
    std::string name = param.param.file;
    for (char& c : name)
        if (c == '.' || c == '-') c = '_';
    return name;
}

class QueueDecodes : public ::testing::TestWithParam<DecodeCase> {};

INSTANTIATE_TEST_SUITE_P(Fixtures, QueueDecodes,
                         ::testing::Values(DecodeCase{"chords.mp3", media::FileType::MP3, 44100, 2},
                                           DecodeCase{"chords.aac", media::FileType::AACADTS, 44100, 2},
                                           DecodeCase{"chords-mono22k.mp3", media::FileType::MP3, 22050, 1}),
                         decodeCaseName);

TEST_P(QueueDecodes, PlaysEveryPacketThenReportsItsStop) {
    const auto& c = GetParam();
    Stream s = load(c.file, c.hint);
    ASSERT_FALSE(s.packets.empty());
    Harness h(s.format);
    // The cookie is set only when the parser produced one.
    if (!s.cookie.empty()) {
        EXPECT_EQ(h.queue->setMagicCookie(s.cookie.data(), std::uint32_t(s.cookie.size())), 0);
    }
    int buffers = h.enqueue(s, 0, s.packets.size());
    ASSERT_EQ(h.queue->flush(), 0);
    ASSERT_EQ(h.queue->start(), 0);
    // stop(false) lets every queued buffer play out before the queue reports that it is no longer
    // running.
    ASSERT_EQ(h.queue->stop(false), 0);
    ASSERT_TRUE(h.waitForReports(2));
    EXPECT_EQ(h.runningReports, (std::vector<bool>{true, false}));
    EXPECT_EQ(h.handedBack, buffers);
    EXPECT_EQ(h.capture->format.sampleRate, c.sampleRate);
    EXPECT_EQ(h.capture->format.channels, c.channels);
    // Every packet decodes to its frames: the four seconds of source, plus the encoder's delay and
    // padding (at most 2304 frames for these encoders).
    EXPECT_EQ(h.capture->frames(), s.packets.size() * s.format.framesPerPacket);
    EXPECT_GE(h.capture->frames(), 4u * std::size_t(c.sampleRate));
    EXPECT_LE(h.capture->frames(), 4u * std::size_t(c.sampleRate) + 2304);
    EXPECT_GT(h.capture->rms(), 2000.0) << "the chords are audible";
    // The queue's own played count must agree with what reached the sink.
    EXPECT_EQ(h.queue->framesPlayed(), h.capture->frames());
    EXPECT_EQ(h.queue->dispose(true), 0);
}

// The sound server's stream is made while the player still fills its buffers, in the announced
// format; an announcement that is not what decodes gives way to the decoded format before any write.
TEST(AudioQueue, OpensTheOutputBeforeTheStartInTheAnnouncedFormat) {
    Stream s = load("chords.aac", media::FileType::AACADTS);
    const media::SinkFormat decoded{44100, 2};
    struct Case {
        double announcedRate;
        std::uint32_t announcedChannels;
        std::vector<media::SinkFormat> opens;
    };
    // A matching announcement opens once. A 22050 Hz mono announcement opens first in that format,
    // then reopens in the decoded 44100 Hz stereo.
    for (const Case& c : {Case{44100, 2, {decoded}}, Case{22050, 1, {{22050, 1}, decoded}}}) {
        SCOPED_TRACE(c.announcedRate);
        media::StreamDescription announced = s.format;
        announced.sampleRate = c.announcedRate;
        announced.channelsPerFrame = c.announcedChannels;
        Harness h(announced);
        {
            // Waiting on the capture's condition before any enqueue or start shows that opening
            // happens when the queue is created.
            std::unique_lock lock(h.capture->mutex);
            ASSERT_TRUE(h.capture->changed.wait_for(lock, 5s, [&] { return !h.capture->opens.empty(); }))
                << "the output opens before any buffer is queued or the queue started";
        }
        h.enqueue(s, 0, s.packets.size());
        ASSERT_EQ(h.queue->flush(), 0);
        ASSERT_EQ(h.queue->start(), 0);
        ASSERT_EQ(h.queue->stop(false), 0);
        ASSERT_TRUE(h.waitForReports(2));
        EXPECT_EQ(h.capture->opens, c.opens);
        // The frame count stays that of the decoded stream, so the wrong announcement led to no
        // rate conversion.
        EXPECT_EQ(h.capture->frames(), s.packets.size() * s.format.framesPerPacket) << "nothing resampled";
        EXPECT_EQ(h.queue->dispose(true), 0);
    }
}

TEST(AudioQueue, VolumeIsAGainOnTheSamples) {
    Stream s = load("chords.aac", media::FileType::AACADTS);
    double rms[2] = {};
    for (int i = 0; i < 2; ++i) {
        Harness h(s.format);
        h.queue->setVolume(i == 0 ? 1.0f : 0.5f);
        // Forty packets are enough to measure loudness. The RMS at volume 0.5 must be within 0.02
        // of half the RMS at 1.0.
        h.enqueue(s, 0, 40);
        h.queue->start();
        h.queue->stop(false);
        ASSERT_TRUE(h.waitForReports(2));
        rms[i] = h.capture->rms();
    }
    EXPECT_NEAR(rms[1] / rms[0], 0.5, 0.02);
    Harness h(s.format);
    // A negative volume is refused with a nonzero status.
    EXPECT_NE(h.queue->setVolume(-1), 0);
}

TEST(AudioQueue, ImmediateStopHandsBackEveryQueuedBuffer) {
    Stream s = load("chords.mp3", media::FileType::MP3);
    {
        // Never started: the buffers come back, and there is no running change to report.
        Harness h(s.format);
        int buffers = h.enqueue(s, 0, 30, 2048);
        h.queue->stop(true);
        // Polls for up to 500 × 10 ms, which is 5 seconds.
        for (int i = 0; i < 500 && h.handedBack < buffers; ++i)
            std::this_thread::sleep_for(10ms);
        EXPECT_EQ(h.handedBack, buffers);
        // The start and stop still produce the true/false reports that waitForReports needs, but
        // no frames.
        h.queue->start(); // a later start has nothing to play
        h.queue->stop(false);
        ASSERT_TRUE(h.waitForReports(2));
        EXPECT_EQ(h.handedBack, buffers);
        EXPECT_EQ(h.capture->frames(), 0u);
    }
    {
        // Paused in the middle of a write held by the sink.
        Harness h(s.format);
        // With the gate closed, the sink holds each write until openGate, so playback stalls
        // inside a write.
        h.capture->gated = true;
        int buffers = h.enqueue(s, 0, 60, 2048);
        h.queue->start();
        ASSERT_TRUE(h.capture->waitForWrites(1));
        h.queue->pause();
        h.queue->stop(true);
        ASSERT_TRUE(h.waitForReports(2));
        EXPECT_EQ(h.runningReports, (std::vector<bool>{true, false}));
        EXPECT_EQ(h.handedBack, buffers);
        // 60 packets of 1152 frames is the whole enqueued run. Capturing fewer shows that the
        // immediate stop cut playback short.
        EXPECT_LT(h.capture->frames(), 60u * 1152);
    }
}

TEST(AudioQueue, PauseHoldsThePlayedBuffersUntilStart) {
    Stream s = load("chords.mp3", media::FileType::MP3);
    Harness h(s.format);
    h.capture->gated = true;
    int buffers = h.enqueue(s, 0, 40, 2048);
    h.queue->start();
    ASSERT_TRUE(h.capture->waitForWrites(1));
    h.queue->pause();
    // Opening the gate after the pause lets only the write already in progress finish, so at most
    // one buffer comes back.
    h.capture->openGate();
    // The buffer being played finishes; nothing after it while paused.
    std::this_thread::sleep_for(50ms);
    int afterPause = h.handedBack;
    EXPECT_LE(afterPause, 1);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(h.handedBack, afterPause);
    // Restarting resumes the held buffers, and stop(false) plays them all out.
    h.queue->start();
    h.queue->stop(false);
    ASSERT_TRUE(h.waitForReports(2));
    EXPECT_EQ(h.handedBack, buffers);
    EXPECT_EQ(h.runningReports, (std::vector<bool>{true, false})) << "a pause is not a running change";
}

TEST(AudioQueue, NoCallbackRunsAfterDisposeReturns) {
    Stream s = load("chords.mp3", media::FileType::MP3);
    Harness h(s.format);
    h.enqueue(s, 0, 150, 2048);
    h.queue->start();
    ASSERT_TRUE(h.capture->waitForWrites(3));
    // Counters are sampled right after dispose returns and must not change during the next 50 ms.
    EXPECT_EQ(h.queue->dispose(true), 0);
    int handedBack = h.handedBack;
    std::size_t reports = h.runningReports.size();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(h.handedBack, handedBack);
    EXPECT_EQ(h.runningReports.size(), reports);
    // A disposed queue refuses further calls with nonzero statuses.
    EXPECT_NE(h.queue->start(), 0);
    AudioQueueBuffer* buffer = nullptr;
    EXPECT_NE(h.queue->allocateBuffer(100, &buffer), 0);
}

TEST(AudioQueue, RefusesWhatItCannotPlay) {
    media::StreamDescription pcm;
    pcm.formatID = media::format::LinearPCM;
    media::Status status = 0;
    // Linear PCM is refused: newOutput returns null and sets UnsupportedDataFormat.
    EXPECT_EQ(AudioQueue::newOutput(pcm, {}, &status), nullptr);
    EXPECT_EQ(status, media::status::UnsupportedDataFormat);

    Stream s = load("chords.mp3", media::FileType::MP3);
    Harness a(s.format), b(s.format);
    AudioQueueBuffer* foreign = nullptr;
    b.queue->allocateBuffer(512, &foreign);
    foreign->audioDataByteSize = 10;
    // A buffer allocated by queue b is not accepted by queue a.
    EXPECT_EQ(a.queue->enqueueBuffer(foreign, 0, nullptr), media::status::InvalidBuffer);
    AudioQueueBuffer* own = nullptr;
    a.queue->allocateBuffer(512, &own);
    own->audioDataByteSize = 100;
    // This packet ends at byte 110, past the buffer's 100 data bytes.
    media::PacketDescription beyond{90, 0, 20};
    EXPECT_EQ(a.queue->enqueueBuffer(own, 1, &beyond), media::status::InvalidParameter);
    own->audioDataByteSize = 600;
    // A data size of 600 exceeds the 512 bytes allocated.
    EXPECT_EQ(a.queue->enqueueBuffer(own, 0, nullptr), media::status::InvalidParameter);
}

TEST(AudioQueue, BuffersWithoutDescriptionsAreFramedByTheQueue) {
    Stream s = load("chords.mp3", media::FileType::MP3);
    Harness h(s.format);
    // Twenty packets are concatenated and enqueued with no descriptions, so the queue must find
    // the packet boundaries itself.
    std::vector<std::uint8_t> run;
    for (std::size_t i = 0; i < 20; ++i)
        run.insert(run.end(), s.packets[i].begin(), s.packets[i].end());
    AudioQueueBuffer* buffer = nullptr;
    h.queue->allocateBuffer(std::uint32_t(run.size()), &buffer);
    std::copy(run.begin(), run.end(), buffer->data());
    buffer->audioDataByteSize = std::uint32_t(run.size());
    ASSERT_EQ(h.queue->enqueueBuffer(buffer, 0, nullptr), 0);
    h.queue->start();
    h.queue->stop(false);
    ASSERT_TRUE(h.waitForReports(2));
    // The framer holds back the last frame until the next one shows that it ended.
    EXPECT_GE(h.capture->frames(), 19u * 1152);
}

} // namespace

// The live streams, received as a player receives them and decoded with libavcodec.

#include "AudioDecoding.hpp"
#include "DemoServerFixture.hpp"
#include "demo/AudioEncoder.hpp"

#include <chrono>
#include <future>
#include <thread>

namespace {

using Steady = std::chrono::steady_clock;

struct Received {
    std::string bytes;
    int status = 0;
    double seconds = 0; // from the first byte until `limit` bytes had arrived
};

// Reads one stream until `limit` bytes arrived (or the stream ends), as a player would.
Received listen(int port, const std::string& path, size_t limit,
                const std::string& userAgent = "GqiWvlu/iOS-Linux-Skora Radio") {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10, 0);
    Received r;
    Steady::time_point first;
    // Stopping the transfer makes the result an error, so the status is taken as the answer begins.
    client.Get(
        path, {{"User-Agent", userAgent}},
        [&](const httplib::Response& response) {
            r.status = response.status;
            return true;
        },
        [&](const char* data, size_t size) {
            if (r.bytes.empty()) first = Steady::now();
            r.bytes.append(data, size);
            return r.bytes.size() < limit;
        });
    r.seconds = std::chrono::duration<double>(Steady::now() - first).count();
    return r;
}

} // namespace

class DemoStreamTest : public DemoServerFixture {};

TEST_F(DemoStreamTest, AacStreamStartsWithABurstOfDecodableMusic) {
    // Four seconds at 96 kbit/s are about 48 KB; 40 KB must come in the burst, at once rather than over
    // the 3.4 s that the real-time pace would take.
    auto r = listen(server->port(), "/live/skora-radio.aac?GqiWvlu&iOS", 40 * 1024);
    ASSERT_GE(r.bytes.size(), 40u * 1024);
    EXPECT_EQ(static_cast<unsigned char>(r.bytes[0]), 0xFF); // ADTS sync word at the first byte
    auto audio = decodeAudio(r.bytes, EncodedFormat::Adts);
    EXPECT_EQ(audio.errors, 0);
    EXPECT_EQ(audio.sampleRate, 44100);
    EXPECT_EQ(audio.channels, 2);
    EXPECT_GT(audio.seconds, 3.0);
    EXPECT_LT(r.seconds, 2.0);
    EXPECT_GT(audio.rms, 0.02);
    EXPECT_LT(audio.rms, 0.7);

    auto requests = server->requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().path, "/live/skora-radio.aac");
    EXPECT_EQ(requests.back().query, "GqiWvlu&iOS");
    EXPECT_EQ(requests.back().userAgent, "GqiWvlu/iOS-Linux-Skora Radio");
}

TEST_F(DemoStreamTest, Mp3StreamDecodesWhereAnEncoderExists) {
    if (!demo::AudioEncoder::available(demo::AudioFormat::Mp3))
        GTEST_SKIP() << "no MP3 encoder in libavcodec";
    auto r = listen(server->port(), "/live/skora-jazz.mp3?GqiWvlu&iOS", 48 * 1024);
    ASSERT_EQ(r.status, 200);
    auto audio = decodeAudio(r.bytes, EncodedFormat::Mp3);
    EXPECT_EQ(audio.sampleRate, 44100);
    EXPECT_GT(audio.seconds, 2.5);
    EXPECT_GT(audio.rms, 0.02);
    // Only the channel whose catalogue entry names an MP3 distribution has one.
    EXPECT_EQ(get("/live/skora-radio.mp3")->status, 404);
}

TEST_F(DemoStreamTest, StreamIsPacedInRealTimeAfterTheBurst) {
    // Never more than the burst plus the time connected (and a margin), where an unpaced server would
    // send megabytes; after the burst the stream goes on.
    constexpr double kBytesPerSecond = 96000 / 8.0;
    constexpr size_t kBurst = 40 * 1024;
    constexpr size_t kAfter = 12 * 1024; // about a second
    constexpr auto kWindow = std::chrono::milliseconds(1500);
    std::string bytes;
    size_t atBurst = 0;
    auto start = Steady::now();
    Steady::time_point burstTime;
    client->Get("/live/skora-pop.aac", [&](const char* data, size_t size) {
        bytes.append(data, size);
        auto t = Steady::now();
        if (atBurst == 0 && bytes.size() >= kBurst) {
            atBurst = bytes.size();
            burstTime = t;
        }
        if (atBurst == 0) return t - start < std::chrono::seconds(15);
        bool enough = t - burstTime >= kWindow && bytes.size() - atBurst >= kAfter;
        return !enough && t - burstTime < std::chrono::seconds(15);
    });
    ASSERT_GT(atBurst, 0u);
    double connected = std::chrono::duration<double>(Steady::now() - start).count();
    EXPECT_LT(static_cast<double>(bytes.size()), (4.0 + connected + 1.0) * kBytesPerSecond * 1.1);
    EXPECT_GE(bytes.size() - atBurst, kAfter);
}

TEST_F(DemoStreamTest, ServesSeveralListenersAtOnce) {
    // More listeners than a fixed pool of workers would hold, all connected at the same time: each keeps
    // its connection until every one has had its burst (or the deadline passes).
    constexpr int kListeners = 12;
    constexpr size_t kBurstBytes = 32 * 1024;
    std::atomic<int> served{0};
    auto deadline = Steady::now() + std::chrono::seconds(20);
    std::vector<std::future<std::string>> listeners;
    for (int i = 0; i < kListeners; ++i)
        listeners.push_back(std::async(std::launch::async, [&, i] {
            httplib::Client player("127.0.0.1", server->port());
            std::string bytes;
            bool counted = false;
            player.Get(i % 2 ? "/live/skora-radio.aac" : "/live/skora-pop.aac",
                       [&](const char* data, size_t size) {
                           bytes.append(data, size);
                           if (!counted && bytes.size() >= kBurstBytes) {
                               counted = true;
                               ++served;
                           }
                           return served < kListeners && Steady::now() < deadline;
                       });
            return bytes;
        }));
    while (served < kListeners && Steady::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto document = get("/kzo/onairXML/SkoraApp_settings.xml");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->status, 200);
    for (auto& listener : listeners)
        EXPECT_GT(decodeAudio(listener.get(), EncodedFormat::Adts).rms, 0.02);
    EXPECT_EQ(served, kListeners);
}

TEST_F(DemoStreamTest, StopEndsConnectedListeners) {
    std::atomic<size_t> received{0};
    std::thread listener([this, &received] {
        httplib::Client player("127.0.0.1", server->port());
        player.Get("/live/skora-radio.aac", [&](const char*, size_t size) {
            received += size;
            return true; // a player that never stops on its own
        });
    });
    auto deadline = Steady::now() + std::chrono::seconds(10);
    while (received < 1024 && Steady::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(received, 1024u);
    auto start = Steady::now();
    server->stop();
    listener.join();
    EXPECT_LT(std::chrono::duration<double>(Steady::now() - start).count(), 5.0);
}

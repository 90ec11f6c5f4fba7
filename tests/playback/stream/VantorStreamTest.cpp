// The stream player against loopback servers: real HTTP, real parsing and decoding.
#include "StreamServer.hpp"
#include "StreamTestSupport.hpp"
#include "TempFolder.hpp"
#include "TestCertificate.hpp"
#include "TestServer.hpp"
#include "media/AudioSession.hpp"
#include "media/AudioSink.hpp"
#include "net/ReadStream.hpp"
#include "platform/Log.hpp"
#include "platform/Settings.hpp"
#include "platform/media/CaptureSink.hpp"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <ostream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace streamtest;
using namespace std::chrono_literals;

namespace {

using S = Vantor::State;

// Ends the test program with a message when a scope does not end in time: a deadlock would
// otherwise hang the suite until its time-out without saying where.
class Watchdog {
public:
    Watchdog(std::string what, std::chrono::seconds limit)
        : thread_([this, what = std::move(what), limit] {
            std::unique_lock lock(mutex_);
            if (changed_.wait_for(lock, limit, [this] { return done_; })) return;
            std::fprintf(stderr, "deadlock: %s did not return within %lld s\n", what.c_str(),
                         static_cast<long long>(limit.count()));
            std::abort();
        }) {}
    ~Watchdog() {
        {
            // done_ is set under the mutex before notifying, so the waiting thread cannot miss it
            // between its check and its sleep. join then blocks the scope's end until that thread
            // has returned.
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    // Declared last, so the mutex, the condition variable and the flag are constructed before the
    // thread that uses them starts.
    std::thread thread_;
};

// 128 kbit/s: the fixtures' rate in bytes per second.
constexpr double kRealTime = 16000;

class VantorStream : public ::testing::Test {
protected:
    // Each test starts with AudioOut set to null. TearDown also clears any sink factory, so one
    // test's factory does not carry into the next.
    void SetUp() override { platform::Settings::shared().set(platform::setting::AudioOut, "null"); }
    void TearDown() override {
        media::setAudioSinkFactory({});
        platform::Settings::shared().set(platform::setting::AudioOut, "null");
    }

    void useCapture(std::shared_ptr<Capture> capture) {
        // Every sink the factory makes shares the one Capture, so the test reads everything all
        // the player's sinks received.
        media::setAudioSinkFactory([capture] { return std::make_unique<CaptureSink>(capture); });
    }
    void useUnpacedNull() {
        // The false argument gives the sink the tests treat as unpaced. Elsewhere, true is used
        // where a paced sink is wanted.
        media::setAudioSinkFactory([] { return media::makeNullSink(false); });
    }
    // Serves the main loop until pred holds; pred is looked at every few milliseconds, since it may
    // depend on other threads that post nothing.
    bool waitFor(const std::function<bool()>& pred, double seconds = 10) {
        // Each runUntil call serves the loop for at most 10 ms before the deadline is checked
        // again. The final pred() still gives the answer when the deadline falls between two
        // slices.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline)
            if (loop->runUntil(pred, 10ms)) return true;
        return pred();
    }
    bool waitForState(Vantor& player, Vantor::State state, double seconds = 10) {
        return waitFor([&] { return player.state() == state; }, seconds);
    }
    // Waits until the player's thread has cleaned up and every announcement has been delivered.
    bool waitForEnd(Vantor& player, StateRecorder& recorder, double seconds = 10) {
        return waitFor(
            [&] {
                // Both halves are needed. state() can already read Initialized while its
                // announcement is still waiting on the loop, so the recorder's last entry must
                // agree.
                return player.state() == Vantor::State::Initialized && !recorder.states.empty() &&
                       recorder.states.back() == Vantor::State::Initialized;
            },
            seconds);
    }
    // stop() must return; a hang shows as a failure here, not as a stuck test.
    bool stopReturns(Vantor& player) {
        // stop() runs on another thread so that the test thread can give up after 5 s. The failure
        // is recorded without ending the test.
        auto done = std::async(std::launch::async, [&] { player.stop(); });
        bool returned = done.wait_for(5s) == std::future_status::ready;
        if (!returned) ADD_FAILURE() << "stop() did not return";
        return returned;
    }

    // The manual run loop that waitFor serves. The tests rely on announcements from the player's
    // thread reaching observers only while this loop is served.
    platform::ScopedManualRunLoop loop;
    testsupport::TempFolder folder;
};

// One fixture, served at one path with one status line. The path's extension, or its lack, is the
// type hint the player gets.
struct PlayCase {
    const char* file;
    const char* path;
    const char* statusLine;
};

void PrintTo(const PlayCase& c, std::ostream* out) {
    *out << c.file << " at " << c.path << " (" << c.statusLine << ")";
}

std::string playCaseName(const ::testing::TestParamInfo<PlayCase>& param) {
    // Names are taken by position, so they must stay in step with the Values list, and a new case
    // needs a name here too.
    const char* names[] = {"Mp3", "AacWithIcyStatus", "Mp3WithoutExtension"};
    return names[param.index];
}

class VantorPlays : public VantorStream, public ::testing::WithParamInterface<PlayCase> {};

INSTANTIATE_TEST_SUITE_P(Streams, VantorPlays,
                         ::testing::Values(PlayCase{"chords.mp3", "/live/p1.mp3?GqiWvlu&iOS",
                                                    "HTTP/1.0 200 OK"},
                                           PlayCase{"chords.aac", "/live/p1aac?GqiWvlu&iOS", "ICY 200 OK"},
                                           // No extension gives the ADTS hint; the frames say MP3.
                                           PlayCase{"chords.mp3", "/live/p13", "HTTP/1.1 200 OK"}),
                         playCaseName);

TEST_P(VantorPlays, ToStateFiveAndTheWavSinkHoldsTheWholeStream) {
    const auto& c = GetParam();
    Bytes body = fixture(c.file);
    FixtureInfo info = inspect(body);
    std::string wav = folder.file("out.wav");
    // The WAV sink writes as fast as data arrives, so the test runs at network speed, not at
    // playback speed.
    media::setAudioSinkFactory([wav] { return media::makeWavSink(wav); }); // unpaced: as fast as it arrives
    StreamServer server({.statusLine = c.statusLine, .body = body, .contentLength = true});

    auto player = Vantor::initWithURL(server.url(c.path));
    StateRecorder recorder(*player);
    player->start();
    // 20 s leaves room to decode the whole fixture. The recorded states are printed if the end is
    // not reached.
    ASSERT_TRUE(waitForEnd(*player, recorder, 20)) << recorder.text();
    EXPECT_TRUE(recorder.sawInOrder({S::StartingFileThread, S::WaitingForData, S::WaitingForQueueToStart,
                                     S::Playing, S::Stopping, S::Stopped, S::Initialized}))
        << recorder.text();
    EXPECT_EQ(player->errorCode(), Vantor::ErrorCode::NoError);
    EXPECT_EQ(player->stopReason(), Vantor::StopReason::StoppingEOF);

    Wav out = readWav(wav);
    // The fixtures are expected to decode to 44.1 kHz stereo.
    EXPECT_EQ(out.sampleRate, 44100);
    EXPECT_EQ(out.channels, 2);
    // The tolerance is one packet's frames, 1152 for the MP3 fixture, so the count may differ by
    // up to a partial packet.
    EXPECT_NEAR(double(out.frames()), double(info.frames()), info.framesPerPacket) << "within a frame";
    EXPECT_GT(out.rms(), 2000.0) << "the chords, not silence";
}

TEST_F(VantorStream, SendsTheUserAgentAndTheQueryAsGiven) {
    // A length beyond any integer type is read as no length, and the stream plays.
    StreamServer server(
        {.headers = {{"Content-Type", "audio/mpeg"}, {"Content-Length", "99999999999999999999999"}},
         .body = fixture("chords.mp3")});
    // An unpaced sink ends the test as soon as the whole body has been played.
    useUnpacedNull();
    auto player = Vantor::initWithURL(server.url("/live/p1.mp3?GqiWvlu&iOS"));
    // The stream name carries a CR LF. The checks below expect no extra header line, with the rest
    // of the text kept at the end of the User-Agent.
    player->setStreamName("P1\r\nX-Injected: yes");
    StateRecorder recorder(*player);
    player->start();
    ASSERT_TRUE(waitForEnd(*player, recorder, 20));
    auto requests = server.requests();
    // Exactly one request reaches the server.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine, "GET /live/p1.mp3?GqiWvlu&iOS HTTP/1.1");
    EXPECT_EQ(requests[0].query, "GqiWvlu&iOS");
    std::string agent = requests[0].header("User-Agent");
    std::string tag = platform::Settings::shared().get(platform::setting::ClientTag);
    // rfind with position 0 returns 0 only if the agent starts with the prefix. With no client tag
    // set, the prefix starts with GqiWvlu instead.
    EXPECT_EQ(agent.rfind((tag.empty() ? "GqiWvlu" : tag) + "/iOS-", 0), 0u) << agent;
    EXPECT_TRUE(agent.ends_with("-P1X-Injected: yes")) << agent;
    EXPECT_EQ(requests[0].headerCount("X-Injected"), 0u);
    EXPECT_EQ(requests[0].headerCount("User-Agent"), 1u);
    EXPECT_EQ(player->errorCode(), Vantor::ErrorCode::NoError);
    EXPECT_TRUE(
        recorder.sawInOrder({S::WaitingForQueueToStart, S::Playing, S::Stopping, S::Stopped, S::Initialized}))
        << recorder.text();
}

TEST_F(VantorStream, StartsOnlyWithFifteenBuffersQueued) {
    Bytes body = fixture("chords.mp3");
    FixtureInfo info = inspect(body);
    // 1045-byte buffers hold two frames each: 30 frames fill fifteen buffers, but the fifteenth is
    // handed over only when the 31st frame does not fit.
    StreamServer server({.body = body, .stallAt = info.bytesOf(30), .stallSeconds = 1.0});
    auto capture = std::make_shared<Capture>();
    capture->gated = true;
    useCapture(capture);
    auto player = Vantor::initWithURL(server.url("/p1.mp3"));
    StateRecorder recorder(*player);
    player->start();
    // Once the bytes of 30 frames are out, 0.4 s of serving the loop gives the player time to act
    // on them before its state is read.
    ASSERT_TRUE(waitFor([&] { return server.bytesSent() >= info.bytesOf(30); }));
    waitFor([] { return false; }, 0.4);
    EXPECT_EQ(player->state(), Vantor::State::WaitingForData) << recorder.text();
    EXPECT_EQ(capture->writeCount(), 0);

    // Playing may come only after the stall ends and the 31st frame lets the fifteenth buffer be
    // handed over.
    ASSERT_TRUE(waitFor([&] { return recorder.saw(Vantor::State::Playing); })) << recorder.text();
    EXPECT_TRUE(recorder.sawInOrder({S::WaitingForData, S::WaitingForQueueToStart, S::Playing}))
        << recorder.text();
    // The sink holds the first buffer; the stream thread waits with all sixteen queued.
    capture->openGate();
    ASSERT_TRUE(waitForEnd(*player, recorder, 20)) << recorder.text();
    EXPECT_EQ(player->errorCode(), Vantor::ErrorCode::NoError);
    // Once the gate opens, every frame of the fixture reaches the sink.
    EXPECT_EQ(capture->frames(), info.frames());
}

TEST_F(VantorStream, AStallGoesToBufferingAndBackToPlayingWithoutStateFour) {
    Bytes body = fixture("chords.mp3");
    // Fifteen 1045-byte buffers hold about 15700 bytes, so playback has begun well before the
    // stall at byte 30000. The player therefore drops to Buffering and then returns to Playing.
    StreamServer server({.body = body, .stallAt = 30000, .stallSeconds = 1.2});
    auto capture = std::make_shared<Capture>();
    useCapture(capture);
    auto player = Vantor::initWithURL(server.url("/p1.mp3"));
    StateRecorder recorder(*player);
    player->start();
    ASSERT_TRUE(waitForEnd(*player, recorder, 20)) << recorder.text();
    EXPECT_TRUE(recorder.sawInOrder({S::WaitingForQueueToStart, S::Playing, S::Buffering, S::Playing,
                                     S::Stopping, S::Stopped, S::Initialized}))
        << recorder.text();
    // WaitingForQueueToStart is seen exactly once, so the resume from Buffering does not pass
    // through it again.
    EXPECT_EQ(std::count(recorder.states.begin(), recorder.states.end(), S::WaitingForQueueToStart), 1)
        << recorder.text();
    EXPECT_EQ(player->errorCode(), Vantor::ErrorCode::NoError);
    // The stall loses no audio: every frame the parser finds in the fixture reaches the sink.
    EXPECT_EQ(capture->frames(), inspect(body).frames());
}

TEST_F(VantorStream, AThrottledServerBuffersAndResumesOnThePacedSink) {
    // Half the stream's rate after a small burst: the paced sink drains the buffers again and again.
    StreamServer server({.body = fixture("chords.aac"), .burst = 8000, .bytesPerSecond = kRealTime / 2});
    // The paced sink plays at real time while data arrives at half that rate. Each second, one
    // second of audio is played and half a second arrives, so the queue runs dry repeatedly.
    media::setAudioSinkFactory([] { return media::makeNullSink(true); });
    auto player = Vantor::initWithURL(server.url("/p1aac"));
    StateRecorder recorder(*player);
    player->start();
    ASSERT_TRUE(waitFor(
        [&] {
            // Any Playing, Buffering, Playing sequence is enough. The stream is still running when
            // the wait ends.
            return recorder.sawInOrder({S::Playing, S::Buffering, S::Playing});
        },
        15))
        << recorder.text();
    // The stream has not ended, so the test ends it with stop(), which must bring the player back
    // to Initialized.
    EXPECT_TRUE(stopReturns(*player));
    EXPECT_EQ(player->state(), Vantor::State::Initialized);
}

TEST_F(VantorStream, EndOfStreamWhileBufferingPlaysOutAndStops) {
    Bytes body = fixture("chords.mp3");
    // After the stall only a few buffers' worth follows, then the server closes.
    StreamServer server({.body = body, .stallAt = 30000, .stallSeconds = 1.2, .closeAfter = 34000});
    auto capture = std::make_shared<Capture>();
    useCapture(capture);
    auto player = Vantor::initWithURL(server.url("/p1.mp3"));
    StateRecorder recorder(*player);
    player->start();
    // 10 s covers the 1.2 s stall and playing out the few buffers after it.
    ASSERT_TRUE(waitForEnd(*player, recorder, 10)) << recorder.text();
    EXPECT_TRUE(recorder.sawInOrder({S::Playing, S::Buffering, S::Stopping, S::Stopped, S::Initialized}))
        << recorder.text();
    EXPECT_EQ(player->stopReason(), Vantor::StopReason::StoppingEOF);
    EXPECT_EQ(player->errorCode(), Vantor::ErrorCode::NoError);
    // The expected count is what the parser finds in the first 34000 bytes. A frame cut short by
    // the close does not count toward it.
    FixtureInfo info = inspect(Bytes(body.begin(), body.begin() + 34000));
    EXPECT_EQ(capture->frames(), info.frames()) << "every complete frame played";
}

TEST_F(VantorStream, EndOfStreamWhilePausedStops) {
    Bytes body = fixture("chords.mp3");
    FixtureInfo info = inspect(body);
    // The stall after frame 32 gives the test time to pause. The close after frame 34 then ends
    // the stream while the player is paused.
    StreamServer server(
        {.body = body, .stallAt = info.bytesOf(32), .stallSeconds = 1.5, .closeAfter = info.bytesOf(34)});
    // Three buffers (two frames each) play, then the sink holds the fourth: the end of the stream
    // finds free buffers while the player is paused.
    auto capture = std::make_shared<Capture>();
    capture->gated = true;
    capture->passWrites = 6;
    useCapture(capture);
    auto player = Vantor::initWithURL(server.url("/p1.mp3"));
    StateRecorder recorder(*player);
    player->start();
    // Waits until the sink has seen more than its six passed writes, so the pause comes while a
    // write is being held.
    ASSERT_TRUE(waitFor([&] { return recorder.saw(Vantor::State::Playing) && capture->writeCount() > 6; }))
        << recorder.text();
    player->pause();
    // pause() changes the state at once, because it is read here without serving the loop.
    ASSERT_EQ(player->state(), Vantor::State::Paused);
    // 8 s covers the 1.5 s stall. The end of the stream must stop the paused player without any
    // resume.
    ASSERT_TRUE(waitForEnd(*player, recorder, 8)) << recorder.text();
    EXPECT_TRUE(recorder.sawInOrder({S::Playing, S::Paused, S::Stopping, S::Stopped, S::Initialized}))
        << recorder.text();
    EXPECT_EQ(player->stopReason(), Vantor::StopReason::StoppingEOF);
    EXPECT_EQ(player->errorCode(), Vantor::ErrorCode::NoError);
}

TEST_F(VantorStream, AStreamShorterThanTheBuffersStillPlays) {
    Bytes body = fixture("chords.mp3");
    FixtureInfo info = inspect(body);
    // Eight frames fill only four two-frame buffers, fewer than the fifteen that playback waits
    // for. Only the end of the stream can start the queue.
    StreamServer server({.body = Bytes(body.begin(), body.begin() + std::ptrdiff_t(info.bytesOf(8)))});
    auto capture = std::make_shared<Capture>();
    capture->gated = true; // the sink plays slowly: the end of the stream comes first
    useCapture(capture);
    auto player = Vantor::initWithURL(server.url("/short.mp3"));
    StateRecorder recorder(*player);
    player->start();
    // Stopping comes while the gated sink still holds data, so the end of the stream was reached
    // before playback finished.
    ASSERT_TRUE(waitFor([&] { return recorder.saw(Vantor::State::Stopping) && capture->writeCount() > 0; }))
        << recorder.text();
    // The queue's start, reported after the end of the stream set state 7, must not stop it.
    waitFor([] { return false; }, 0.6);
    EXPECT_EQ(player->state(), Vantor::State::Stopping) << recorder.text();
    capture->openGate();
    ASSERT_TRUE(waitForEnd(*player, recorder)) << recorder.text();
    EXPECT_TRUE(recorder.sawInOrder({S::WaitingForData, S::FlushingEOF, S::WaitingForQueueToStart,
                                     S::Stopping, S::Stopped, S::Initialized}))
        << recorder.text();
    EXPECT_EQ(player->errorCode(), Vantor::ErrorCode::NoError);
    // 8 MP3 frames of 1152 frames each: the stop drops nothing.
    EXPECT_EQ(capture->frames(), 8u * 1152) << "the whole stream played before the stop";
}

TEST_F(VantorStream, AServerThatClosesBeforeAudioIsNoAudioData) {
    // Zero bytes, then 600 bytes with no frame in them. The log line must give the count actually
    // received.
    const std::vector<std::pair<Bytes, const char*>> cases = {
        {Bytes{}, "AudioStream: the stream ended after 0 bytes without audio frames"},
        {Bytes(600, 'x'), "AudioStream: the stream ended after 600 bytes without audio frames"},
    };
    for (const auto& [body, line] : cases) {
        SCOPED_TRACE(line);
        platform::LogCapture log;
        // The default script sends a 200 status, audio/mpeg and the body, then the connection
        // ends.
        StreamServer server({.body = body});
        auto player = Vantor::initWithURL(server.url("/p1.mp3"));
        StateRecorder recorder(*player);
        player->start();
        ASSERT_TRUE(waitForEnd(*player, recorder)) << recorder.text();
        EXPECT_EQ(player->errorCode(), Vantor::ErrorCode::AudioDataNotFound);
        EXPECT_EQ(player->stopReason(), Vantor::StopReason::StoppingError);
        EXPECT_TRUE(recorder.sawInOrder({S::WaitingForData, S::Stopping, S::Initialized})) << recorder.text();
        // Exactly one generic line, plus the specific line that names the byte count.
        EXPECT_EQ(log.count("No audio data found."), 1u);
        EXPECT_TRUE(log.contains(line)) << log.text();
    }
}

TEST_F(VantorStream, FailedRequestsAreNoAudioData) {
    testsupport::TestServer http;
    Bytes audio = fixture("chords.mp3");
    // An error answer whose body is audio: it must not play.
    http.route("/gone", {.status = 404, .body = std::string(audio.begin(), audio.end())});
    testsupport::TestCertificate certificate =
        testsupport::TestCertificate::create(folder.path(), "127.0.0.1");
    testsupport::TestServer https(certificate);
    https.route("/p1.mp3",
                {.body = std::string(reinterpret_cast<const char*>(fixture("chords.mp3").data()), 20000)});
    int refusedPort = 0;
    {
        // Binding to port 0 lets the system choose a free loopback port. The socket is closed
        // without ever listening, so connecting to that port is expected to be refused.
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t length = sizeof a;
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
        refusedPort = ntohs(a.sin_port);
        ::close(s);
    }
    // Each failure's log line says what failed.
    struct Case {
        const char* name;
        std::string url;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"404 with a body", http.url("/gone"), "AudioStream: the server answered HTTP status 404"},
        {"refused", "http://127.0.0.1:" + std::to_string(refusedPort) + "/p1.mp3",
         "AudioStream: could not connect: "},
        {"untrusted certificate", https.url("/p1.mp3"), "AudioStream: TLS failed: "},
    };
    // Each case gets its own player and log capture, so the log counts are per case.
    for (const auto& [name, url, line] : cases) {
        SCOPED_TRACE(name);
        platform::LogCapture log;
        auto player = Vantor::initWithURL(url);
        StateRecorder recorder(*player);
        player->start();
        ASSERT_TRUE(waitForEnd(*player, recorder, 20)) << recorder.text();
        EXPECT_EQ(player->errorCode(), Vantor::ErrorCode::AudioDataNotFound);
        EXPECT_EQ(log.count("No audio data found."), 1u);
        EXPECT_EQ(log.count("Parse bytes failed."), 0u) << "an error answer's body never reaches the parser";
        EXPECT_FALSE(recorder.saw(Vantor::State::WaitingForQueueToStart));
        EXPECT_TRUE(log.contains(line)) << log.text();
    }
    // The https server saw no request at all, so the failure came before any HTTP was sent.
    EXPECT_EQ(https.requests().size(), 0u) << "the TLS handshake failed before any request";
}

// Hostile servers on loopback: the failure names its cause, in the log and in the stopping
// announcement (which the listener's "stream:" line shows), and the player ends within bounds.
TEST_F(VantorStream, ARedirectLoopAndBytesThatAreNotAudioNameTheirCause) {
    testsupport::TestServer http;
    // The route redirects to itself, so following it never ends. The player must give up after its
    // redirect limit.
    http.route("/loop", {.redirectTo = http.url("/loop")});
    // Endless as far as the player knows: noise again and again, up to 4 MiB.
    std::string noise(64 * 1024, '\0');
    // A fixed seed makes the noise the same on every run. A linear congruential step advances the
    // 32-bit state, and its top byte becomes each byte.
    std::uint32_t seed = 12345;
    for (auto& byte : noise) {
        seed = seed * 1664525u + 1013904223u;
        byte = char(seed >> 24);
    }
    // 4 << 20 is 4 MiB, which is sixty-four copies of the 64 KiB block.
    http.route("/noise.aac", {.body = noise, .contentType = "audio/aacp", .repeatUpTo = 4 << 20});
    struct Case {
        const char* path;
        Vantor::ErrorCode code;
        const char* cause;
    };
    const Case cases[] = {
        {"/loop", Vantor::ErrorCode::AudioDataNotFound, "too many redirects"},
        {"/noise.aac", Vantor::ErrorCode::FileStreamParseBytesFailed, "the stream is not audio"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        platform::LogCapture log;
        auto player = Vantor::initWithURL(http.url(c.path));
        StateRecorder recorder(*player);
        player->start();
        ASSERT_TRUE(waitForEnd(*player, recorder, 20)) << recorder.text();
        EXPECT_EQ(player->errorCode(), c.code);
        EXPECT_EQ(player->failureCause(), c.cause);
        // Exactly one announcement carries a cause, and its text equals failureCause().
        EXPECT_EQ(recorder.causes, std::vector<std::string>{c.cause}) << recorder.text();
        // The log gives the cause followed by detail after the colon.
        EXPECT_TRUE(log.contains(std::string("AudioStream: ") + c.cause + ": ")) << log.text();
        // The alert the player presents stays as it is; the cause is said before it.
        EXPECT_EQ(log.count("--->Stream error File Error : Unable to configure network read stream."), 1u);
    }
    // The first request, plus at most kMaxRedirects followed ones.
    EXPECT_LE(http.hits("/loop"), size_t(net::ReadStream::kMaxRedirects) + 1);
}

TEST_F(VantorStream, FollowsARedirect) {
    StreamServer stream({.body = fixture("chords.aac")});
    testsupport::TestServer http;
    // The redirect target has its own query, so the stream server must see x=1 and not the query
    // of the first request, which has none.
    http.route("/p1aac", {.redirectTo = stream.url("/real/p1aac?x=1")});
    useUnpacedNull();
    auto player = Vantor::initWithURL(http.url("/p1aac"));
    StateRecorder recorder(*player);
    player->start();
    ASSERT_TRUE(waitForEnd(*player, recorder, 20)) << recorder.text();
    EXPECT_TRUE(
        recorder.sawInOrder({S::WaitingForQueueToStart, S::Playing, S::Stopping, S::Stopped, S::Initialized}))
        << recorder.text();
    EXPECT_EQ(player->errorCode(), Vantor::ErrorCode::NoError);
    ASSERT_EQ(stream.requests().size(), 1u);
    // requests() is called twice here, and each call returns its own vector.
    EXPECT_EQ(stream.requests()[0].query, "x=1");
}

TEST_F(VantorStream, StopReturnsFromEveryState) {
    Bytes body = fixture("chords.mp3");
    testsupport::TestServer hanging;
    hanging.route("/hang.mp3", {.hang = true});
    // A paced null sink for every case until a block below installs another factory.
    media::setAudioSinkFactory([] { return media::makeNullSink(true); });

    {
        SCOPED_TRACE("1: before the thread ran");
        platform::LogCapture log;
        auto player = Vantor::initWithURL(hanging.url("/hang.mp3"));
        // stop() follows start() at once, so the player's thread may not have run yet. The log
        // must not say the thread was refused.
        player->start();
        EXPECT_TRUE(stopReturns(*player));
        EXPECT_EQ(player->state(), Vantor::State::Initialized);
        EXPECT_EQ(log.count("### Not starting audio thread"), 0u);
    }
    {
        SCOPED_TRACE("2: waiting for data");
        auto player = Vantor::initWithURL(hanging.url("/hang.mp3"));
        player->start();
        // The hanging route never answers, so the player stays in WaitingForData until it is
        // stopped.
        ASSERT_TRUE(waitForState(*player, Vantor::State::WaitingForData));
        EXPECT_TRUE(stopReturns(*player));
        // A stop from the user is reported as a user action, not as an error or the end of the
        // stream.
        EXPECT_EQ(player->stopReason(), Vantor::StopReason::StoppingUserAction);
        EXPECT_EQ(player->state(), Vantor::State::Initialized);
    }
    // A 20000-byte burst followed by real-time pacing keeps the stream going, so Playing and
    // Paused are each reached and held when stop() comes.
    StreamServer paced({.body = body, .burst = 20000, .bytesPerSecond = kRealTime});
    for (Vantor::State target : {Vantor::State::Playing, Vantor::State::Paused}) {
        SCOPED_TRACE(target);
        auto player = Vantor::initWithURL(paced.url("/p1.mp3"));
        player->start();
        ASSERT_TRUE(waitForState(*player, Vantor::State::Playing));
        if (target == Vantor::State::Paused) {
            player->pause();
            EXPECT_EQ(player->state(), Vantor::State::Paused);
        }
        EXPECT_TRUE(stopReturns(*player));
        EXPECT_EQ(player->state(), Vantor::State::Initialized);
        EXPECT_EQ(player->errorCode(), Vantor::ErrorCode::NoError);
    }
    {
        SCOPED_TRACE("6: buffering");
        StreamServer stalling({.body = body, .stallAt = 20000, .stallSeconds = 10});
        // The unpaced sink empties the queue quickly after the 20000 bytes, so the 10-second stall
        // shows as Buffering well within the wait.
        media::setAudioSinkFactory([] { return media::makeNullSink(false); });
        auto player = Vantor::initWithURL(stalling.url("/p1.mp3"));
        player->start();
        ASSERT_TRUE(waitForState(*player, Vantor::State::Buffering));
        EXPECT_TRUE(stopReturns(*player));
        EXPECT_EQ(player->state(), Vantor::State::Initialized);
    }
    {
        SCOPED_TRACE("5 with the stream thread waiting for a buffer");
        StreamServer whole({.body = body});
        auto capture = std::make_shared<Capture>();
        capture->gated = true;
        useCapture(capture);
        auto player = Vantor::initWithURL(whole.url("/p1.mp3"));
        player->start();
        ASSERT_TRUE(waitForState(*player, Vantor::State::Playing));
        // After the first write the gated sink holds it. All queued buffers are then in use, and
        // the stream thread waits for one to come free.
        ASSERT_TRUE(capture->waitForWrites(1));
        EXPECT_TRUE(stopReturns(*player));
        EXPECT_EQ(player->state(), Vantor::State::Initialized);
    }
    {
        SCOPED_TRACE("7: playing out the end of the stream");
        StreamServer whole({.body = body});
        // The whole body arrives unpaced, but the paced sink keeps the player in Stopping while it
        // plays out, which leaves stop() that state to interrupt.
        media::setAudioSinkFactory([] { return media::makeNullSink(true); });
        auto player = Vantor::initWithURL(whole.url("/p1.mp3"));
        player->start();
        ASSERT_TRUE(waitForState(*player, Vantor::State::Stopping));
        EXPECT_TRUE(stopReturns(*player));
        EXPECT_EQ(player->state(), Vantor::State::Initialized);
    }
}

TEST_F(VantorStream, InterruptionsPauseAndResumeOnlyAPlayingStream) {
    StreamServer paced({.body = fixture("chords.mp3"), .burst = 20000, .bytesPerSecond = kRealTime});
    media::setAudioSinkFactory([] { return media::makeNullSink(true); });
    auto player = Vantor::initWithURL(paced.url("/p1.mp3"));
    StateRecorder recorder(*player);
    player->start();
    ASSERT_TRUE(waitForState(*player, Vantor::State::Playing));

    // A begin interruption reaches a playing stream only through the loop, hence the wait for
    // Paused.
    media::AudioSession::shared().raiseInterruption(media::AudioSession::BeginInterruption);
    ASSERT_TRUE(waitForState(*player, Vantor::State::Paused));
    // The state is read right after start() without serving the loop, so the resume from Paused
    // happens within the call.
    player->start(); // in state 9, start resumes
    EXPECT_EQ(player->state(), Vantor::State::Playing);
    media::AudioSession::shared().raiseInterruption(media::AudioSession::BeginInterruption);
    ASSERT_TRUE(waitForState(*player, Vantor::State::Paused));
    // The end of an interruption resumes a stream the interruption paused, and the audio session
    // must be active again.
    media::AudioSession::shared().raiseInterruption(media::AudioSession::EndInterruption);
    ASSERT_TRUE(waitForState(*player, Vantor::State::Playing));
    EXPECT_TRUE(media::AudioSession::shared().active());
    EXPECT_TRUE(stopReturns(*player));

    testsupport::TestServer hanging;
    hanging.route("/hang.mp3", {.hang = true});
    auto waiting = Vantor::initWithURL(hanging.url("/hang.mp3"));
    waiting->start();
    ASSERT_TRUE(waitForState(*waiting, Vantor::State::WaitingForData));
    // A player still waiting for data is paused by the user. The interruption pair after it must
    // neither start nor resume it.
    waiting->pause();
    media::AudioSession::shared().raiseInterruption(media::AudioSession::BeginInterruption);
    media::AudioSession::shared().raiseInterruption(media::AudioSession::EndInterruption);
    // Delivers everything the interruptions posted before the state is checked.
    loop->runUntilIdle();
    EXPECT_EQ(waiting->state(), Vantor::State::WaitingForData);
    EXPECT_TRUE(stopReturns(*waiting));
}

TEST_F(VantorStream, AFreedPlayersQueuedAnnouncementsAreDropped) {
    testsupport::TestServer hanging;
    hanging.route("/hang.mp3", {.hang = true});
    auto player = Vantor::initWithURL(hanging.url("/hang.mp3"));
    // Only the address is kept, so it can be observed after the player is freed.
    const void* address = player.get();
    player->start();
    // The thread's states wait on the main loop, which is not served until the player is gone.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // state() is polled directly without serving the loop, so the thread's announcements stay
    // queued.
    while (player->state() != Vantor::State::WaitingForData && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(player->state(), Vantor::State::WaitingForData);
    player.reset();
    // A new player may well live at the same address; it must not hear these.
    std::vector<Vantor::State> heard;
    // A fresh observer on the old address, then the loop is served. Any queued announcement of the
    // freed player would reach it here.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(Vantor::StatusChangedNotification), address, [&](const platform::Notification& note) {
            if (auto state = Vantor::stateFromNotification(note)) heard.push_back(*state);
        });
    loop->runUntilIdle();
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_TRUE(heard.empty());
}

TEST_F(VantorStream, DroppingAPlayingPlayerEndsItsThread) {
    platform::LogCapture log;
    StreamServer paced({.body = fixture("chords.mp3"), .burst = 20000, .bytesPerSecond = kRealTime});
    auto player = Vantor::initWithURL(paced.url("/p1.mp3"));
    // The volume set before start() must be applied once playback begins, as the log line checked
    // below shows.
    player->setCurrentVolume(0.25f);
    player->start();
    ASSERT_TRUE(waitForState(*player, Vantor::State::Playing));
    EXPECT_TRUE(log.contains("AudioStream: Setting volume property to 0.250000"));
    // Frees the player on another thread with a 5 s limit. Destroying a playing player must end
    // its thread, not hang.
    auto dropped = std::async(std::launch::async, [&] { player.reset(); });
    EXPECT_EQ(dropped.wait_for(5s), std::future_status::ready);
    loop->runUntilIdle(); // announcements of a freed player are harmless
}

// An observer that stops the player from inside an announcement made on the main thread: the
// announcement runs after the player's lock is released, so the stop can wait for the thread.
TEST_F(VantorStream, AnObserverMayStopThePlayer) {
    StreamServer paced({.body = fixture("chords.mp3"), .burst = 20000, .bytesPerSecond = kRealTime});
    media::setAudioSinkFactory([] { return media::makeNullSink(true); });
    auto player = Vantor::initWithURL(paced.url("/p1.mp3"));
    StateRecorder recorder(*player);
    bool stoppedInside = false;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(Vantor::StatusChangedNotification), player.get(),
        [&](const platform::Notification& note) {
            // A note without a state also returns here, since an empty optional compares unequal
            // to Paused.
            if (Vantor::stateFromNotification(note) != S::Paused) return;
            player->stop();
            stoppedInside = true;
        });
    player->start();
    // Announced, not only set: states set on the main thread are delivered before queued ones.
    ASSERT_TRUE(waitFor([&] { return recorder.saw(S::Playing); })) << recorder.text();
    {
        // If pause() and the stop inside its Paused announcement wait on each other, the watchdog
        // aborts after 10 s with this text.
        Watchdog watchdog("pause() with an observer that stops", 10s);
        player->pause();
    }
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_TRUE(stoppedInside);
    // The stop finished inside pause(), so the state is already Initialized when pause() returns.
    EXPECT_EQ(player->state(), S::Initialized);
    // The player's state is final, but its queued announcements still have to be delivered before
    // the order can be checked.
    ASSERT_TRUE(waitForEnd(*player, recorder)) << recorder.text();
    EXPECT_TRUE(recorder.sawInOrder({S::Playing, S::Paused, S::Stopping, S::Initialized})) << recorder.text();
    EXPECT_EQ(player->stopReason(), Vantor::StopReason::StoppingUserAction);
}

} // namespace

// The read stream under the stream player: events on the consumer's thread, small reads, the final
// response's headers, back-pressure and the refusals.
#include "net/ReadStream.hpp"

#include "StreamServer.hpp"
#include "TestServer.hpp"
#include "net/curl/Worker.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using net::ReadStream;
using namespace std::chrono_literals;

namespace {

// The consumer's thread: runs delivered tasks when the test pumps it.
class Consumer {
public:
    // Tasks may be queued from any thread. They run only inside runUntil on the test thread, which
    // lets the tests check which thread delivers events.
    ReadStream::Deliver deliver() {
        return [this](std::function<void()> task) {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
            wake_.notify_all();
        };
    }
    // Runs tasks until pred holds or the time is up.
    bool runUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 10s) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!pred()) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                // On timeout, the result is whatever pred says now, so a condition met by the last
                // task still counts as success.
                if (!wake_.wait_until(lock, deadline, [&] { return !tasks_.empty(); })) return pred();
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            // Every task must run on the thread that built the Consumer. thread_ is captured at
            // construction, so the Consumer has to be created on the test thread.
            EXPECT_EQ(std::this_thread::get_id(), thread_);
            task();
        }
        return true;
    }

private:
    std::thread::id thread_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
};

// Opens a stream whose client reads everything offered (unless holding) into received.
struct Reader {
    Consumer consumer;
    std::shared_ptr<ReadStream> stream;
    std::vector<std::uint8_t> received;
    // Every event is kept in order. Tests compare the last event and, for errors, the whole list.
    std::vector<ReadStream::Event> events;
    std::size_t largestRead = 0;
    // While holding, offered bytes stay unread in the stream. The back-pressure test relies on
    // this.
    bool holding = false;

    explicit Reader(const std::string& url, bool open = true) {
        stream = ReadStream::create(url);
        stream->setClient(
            [this](ReadStream* s, ReadStream::Event e) {
                events.push_back(e);
                // Only HasBytesAvailable leads to a read, and then only one read per event. The
                // 2048-byte buffer caps each read, which the first test checks through
                // largestRead.
                if (e != ReadStream::Event::HasBytesAvailable || holding) return;
                std::uint8_t buffer[2048];
                long n = s->read(buffer, sizeof buffer);
                if (n > 0) {
                    received.insert(received.end(), buffer, buffer + n);
                    largestRead = std::max(largestRead, std::size_t(n));
                }
            },
            consumer.deliver());
        // With open false, the caller must open the stream itself after setting it up.
        if (open) {
            EXPECT_TRUE(stream->open());
        }
    }
    bool ended() const {
        // The stream counts as finished once its latest event is either end or error.
        return !events.empty() && (events.back() == ReadStream::Event::EndEncountered ||
                                   events.back() == ReadStream::Event::ErrorOccurred);
    }
    bool runToEnd() {
        return consumer.runUntil([this] { return ended(); });
    }
};

std::vector<std::uint8_t> pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    // Each byte depends on its position, including the high bits through i >> 11, so dropped,
    // repeated or swapped pieces change the comparison.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t((i * 131) ^ (i >> 11));
    return bytes;
}

TEST(ReadStream, DeliversTheBodyInSmallReadsThenTheEnd) {
    auto body = pattern(300000);
    // The ICY status line still has to come out as status code 200 with the custom header
    // readable.
    streamtest::StreamServer server({.statusLine = "ICY 200 OK",
                                     .headers = {{"icy-name", "P1"}, {"Content-Type", "audio/aacp"}},
                                     .body = body});
    Reader reader(server.url("/p1aac"));
    ASSERT_TRUE(reader.runToEnd());
    EXPECT_EQ(reader.events.back(), ReadStream::Event::EndEncountered);
    EXPECT_EQ(reader.received, body);
    EXPECT_LE(reader.largestRead, 2048u);
    EXPECT_EQ(reader.stream->statusCode(), 200);
    EXPECT_EQ(reader.stream->responseHeaders().get("icy-name"), "P1");
    EXPECT_EQ(reader.stream->status(), ReadStream::Status::AtEnd);
    // The end must be reported exactly once, not again after a later read.
    EXPECT_EQ(std::count(reader.events.begin(), reader.events.end(), ReadStream::Event::EndEncountered), 1);
}

// A paced stream is read in batches once its rate is known; the bytes stay whole and in order, and
// the last few, fewer than a batch, still come with the end.
TEST(ReadStream, APacedStreamReadInBatchesArrivesWholeToItsLastBytes) {
    // 8000 bytes of burst plus three seconds at 24000 B/s plus a 1234-byte tail that is smaller
    // than a paced batch.
    auto body = pattern(8000 + 3 * 24000 + 1234);
    streamtest::StreamServer server({.body = body, .burst = 8000, .bytesPerSecond = 24000});
    Reader reader(server.url("/paced"));
    ASSERT_TRUE(reader.runToEnd());
    EXPECT_EQ(reader.events.back(), ReadStream::Event::EndEncountered);
    EXPECT_TRUE(reader.received == body);
}

TEST(ReadStream, PausesTheTransferWhileTheReaderHolds) {
    // Far more than the socket buffers of loopback can hold.
    auto body = pattern(48 * 1024 * 1024);
    streamtest::StreamServer server({.body = body});
    Reader reader(server.url("/big"));
    reader.holding = true;
    // A predicate that is never true just pumps delivered tasks for 600 ms.
    reader.consumer.runUntil([] { return false; }, 600ms);
    std::size_t sentWhileHolding = server.bytesSent();
    // Less than half of the 48 MiB may leave the server while nothing is read, so the transfer
    // must have been paused rather than buffered.
    EXPECT_LT(sentWhileHolding, body.size() / 2);
    reader.holding = false;
    // One more read restarts the flow; then everything arrives intact.
    std::uint8_t buffer[2048];
    // This read runs on the test thread, which is the consumer's thread.
    long n = reader.stream->read(buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    reader.received.insert(reader.received.end(), buffer, buffer + n);
    ASSERT_TRUE(reader.consumer.runUntil([&] { return reader.ended(); }, 60s));
    EXPECT_EQ(reader.events.back(), ReadStream::Event::EndEncountered);
    EXPECT_TRUE(reader.received == body);
}

TEST(ReadStream, FinalResponseHeadersAfterARedirect) {
    streamtest::StreamServer stream({.headers = {{"Content-Type", "audio/mpeg"}}, .body = pattern(1000)});
    testsupport::TestServer http;
    http.route("/p1.mp3", {.headers = {{"X-First", "1"}}, .redirectTo = stream.url("/real.mp3")});
    Reader reader(http.url("/p1.mp3"));
    ASSERT_TRUE(reader.runToEnd());
    EXPECT_EQ(reader.events.back(), ReadStream::Event::EndEncountered);
    EXPECT_EQ(reader.received.size(), 1000u);
    EXPECT_EQ(reader.stream->responseHeaders().get("Content-Type"), "audio/mpeg");
    // Headers from the redirecting response must not leak into the final set.
    EXPECT_FALSE(reader.stream->responseHeaders().get("X-First"));
}

TEST(ReadStream, ErrorAnswersAndBadRedirectsAreErrorsWithoutBytes) {
    testsupport::TestServer http;
    http.route("/gone", {.status = 404, .body = "<html>not here</html>"});
    http.route("/loop", {.redirectTo = "/loop"});
    http.route("/ftp", {.redirectTo = "ftp://127.0.0.1/x.mp3"});
    http.route("/empty-error", {.status = 503});
    for (const char* path : {"/gone", "/loop", "/ftp", "/empty-error"}) {
        SCOPED_TRACE(path);
        Reader reader(http.url(path));
        ASSERT_TRUE(reader.runToEnd());
        // Each refusal yields exactly one event, the error, and never a HasBytesAvailable for an
        // error page's body.
        EXPECT_EQ(reader.events, std::vector<ReadStream::Event>{ReadStream::Event::ErrorOccurred});
        EXPECT_TRUE(reader.received.empty());
        std::uint8_t buffer[16];
        EXPECT_EQ(reader.stream->read(buffer, sizeof buffer), -1);
        EXPECT_FALSE(reader.stream->errorText().empty());
    }
    // The looping redirect must give up after at most kMaxRedirects + 1 requests.
    EXPECT_LE(http.hits("/loop"), std::size_t(ReadStream::kMaxRedirects + 1));
}

TEST(ReadStream, GoesThroughTheProxyOfTheEnvironment) {
    // The "proxy" is a loopback server that answers the proxied request itself.
    streamtest::StreamServer proxy({.body = pattern(5000)});
    // no_proxy and NO_PROXY are cleared so that no exemption bypasses the proxy. The .invalid host
    // cannot be resolved, so every byte must come through the proxy.
    setenv("http_proxy", proxy.url("").c_str(), 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    Reader reader("http://radio.invalid/live/p1.mp3?GqiWvlu&iOS");
    ASSERT_TRUE(reader.runToEnd());
    unsetenv("http_proxy");
    EXPECT_EQ(reader.received.size(), 5000u);
    ASSERT_EQ(proxy.requests().size(), 1u);
    // Through a proxy, the request line carries the absolute URL with its query unchanged.
    EXPECT_EQ(proxy.requests()[0].requestLine, "GET http://radio.invalid/live/p1.mp3?GqiWvlu&iOS HTTP/1.1");
}

TEST(ReadStream, RefusesOtherSchemesAndHeaderInjection) {
    EXPECT_EQ(ReadStream::create("ftp://127.0.0.1/x"), nullptr);
    EXPECT_EQ(ReadStream::create("file:///etc/passwd"), nullptr);
    // Port 1 is never contacted because this stream is never opened.
    auto stream = ReadStream::create("http://127.0.0.1:1/x");
    ASSERT_NE(stream, nullptr);
    // A CR LF in a value and a colon in a name are refused.
    EXPECT_FALSE(stream->setHeader("User-Agent", "a\r\nX-Injected: 1"));
    EXPECT_FALSE(stream->setHeader("Bad:Name", "v"));
    EXPECT_TRUE(stream->setHeader("User-Agent", "ok"));
}

TEST(ReadStream, NoEventAfterClose) {
    // At 100000 B/s after a 10000-byte burst, the 200000-byte body is still flowing when the
    // stream is closed.
    streamtest::StreamServer server({.body = pattern(200000), .burst = 10000, .bytesPerSecond = 100000});
    Reader reader(server.url("/p1"));
    ASSERT_TRUE(reader.consumer.runUntil([&] { return reader.received.size() > 5000; }));
    reader.stream->close();
    std::size_t events = reader.events.size();
    reader.consumer.runUntil([] { return false; }, 300ms);
    // Even tasks queued before close must add no events once it returns.
    EXPECT_EQ(reader.events.size(), events);
    EXPECT_EQ(reader.stream->status(), ReadStream::Status::Closed);
}

// The worker takes a closed stream's transfer away only in its next round; an answer that is already
// waiting is read in this one, with everything the request was made with.
TEST(ReadStream, AStreamFreedJustBeforeItsAnswerIsReadLeavesTheWorkerSound) {
    testsupport::TestServer server;
    server.route("/late", {.hang = true});
    Reader reader(server.url("/late"));
    // Polls every 1 ms for up to 10 s from the calling thread, without pumping the consumer.
    auto within = [](const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!condition() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        return condition();
    };
    ASSERT_TRUE(within([&] { return server.hits("/late") == 1; }));
    auto& worker = net::curl::Worker::shared();
    std::promise<bool> freed;
    worker.run([&] {
        // Running on the worker, this swaps in an answer for the hanging request and waits until
        // the server has sent it, so the answer is waiting when the stream is closed.
        server.route("/late", {.body = "answer", .contentType = "audio/mpeg"});
        const bool answered = within([&] { return server.answered("/late") == 1; });
        reader.stream->close();
        // Dropping the test's reference here, on the worker thread, lets the stream be freed while
        // its answer is still pending in this round.
        reader.stream.reset();
        freed.set_value(answered);
    });
    auto wasFreed = freed.get_future();
    ASSERT_EQ(wasFreed.wait_for(20s), std::future_status::ready);
    EXPECT_TRUE(wasFreed.get());
    std::promise<void> round;
    // This task can run only if the worker finished the round with the freed stream without
    // failing.
    worker.run([&] { round.set_value(); });
    EXPECT_EQ(round.get_future().wait_for(20s), std::future_status::ready);
}

} // namespace

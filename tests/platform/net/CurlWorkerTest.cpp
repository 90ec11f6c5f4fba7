#include "TestServer.hpp"
#include "net/HttpOptions.hpp"
#include "net/curl/Worker.hpp"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

using testsupport::TestServer;

namespace {

// Records what the worker tells it; can hold back the first bytes once (a stream reader's pause).
class RecordingTransfer : public net::curl::Transfer {
public:
    explicit RecordingTransfer(const std::string& url, bool pauseOnce = false,
                               const net::HttpOptions& options = {})
        : pauseOnce_(pauseOnce) {
        net::applyHttpOptions(easy(), url, options);
    }

    // Waits (bounded) until the transfer ended one way or another.
    bool waitEnded(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return done_ || abandoned_; });
    }
    bool waitPaused() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return paused_; });
    }
    std::string body() const {
        std::lock_guard lock(mutex_);
        return body_;
    }
    bool done() const {
        std::lock_guard lock(mutex_);
        return done_;
    }
    bool abandoned() const {
        std::lock_guard lock(mutex_);
        return abandoned_;
    }
    CURLcode code() const {
        std::lock_guard lock(mutex_);
        return code_;
    }

protected:
    size_t onData(std::string_view data) override {
        std::lock_guard lock(mutex_);
        if (pauseOnce_) {
            pauseOnce_ = false;
            paused_ = true;
            changed_.notify_all();
            return Pause;
        }
        body_.append(data);
        return data.size();
    }
    void onDone(const net::curl::Error& error) override {
        std::lock_guard lock(mutex_);
        done_ = true;
        code_ = error.code;
        changed_.notify_all();
    }
    void onAbandoned() override {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
        changed_.notify_all();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool pauseOnce_;
    bool paused_ = false;
    bool done_ = false;
    bool abandoned_ = false;
    CURLcode code_ = CURLE_OK;
    std::string body_;
};

TEST(CurlWorker, PausedTransferHoldsItsBytesUntilResumed) {
    TestServer server;
    server.route("/stream", {.body = std::string(50000, 'b')});
    net::curl::Worker worker;
    auto transfer = std::make_shared<RecordingTransfer>(server.url("/stream"), true);
    worker.submit(transfer);
    ASSERT_TRUE(transfer->waitPaused());
    EXPECT_FALSE(transfer->waitEnded(std::chrono::milliseconds(200))) << "a paused transfer must not end";
    worker.resume(transfer);
    ASSERT_TRUE(transfer->waitEnded());
    EXPECT_TRUE(transfer->done());
    EXPECT_EQ(transfer->code(), CURLE_OK);
    EXPECT_EQ(transfer->body(), std::string(50000, 'b')) << "the held-back bytes are delivered again";
}

TEST(CurlWorker, CancelledTransferIsNotCalledAgain) {
    TestServer server;
    server.route("/slow", {.body = "late", .delay = 0.3});
    net::curl::Worker worker;
    auto transfer = std::make_shared<RecordingTransfer>(server.url("/slow"));
    worker.submit(transfer);
    worker.cancel(transfer);
    EXPECT_FALSE(transfer->waitEnded(std::chrono::milliseconds(600)));
    EXPECT_EQ(transfer->body(), "");
}

// The worker sleeps for as long as curl says; curl must then itself have announced each limit of an
// HTTP transfer that has to end a silent peer, or the transfer would wait as long as the peer does.
TEST(CurlWorker, AnHttpTransferToASilentPeerEndsAtItsTimeOut) {
    auto limited = [](double total, double stall) {
        net::HttpOptions options;
        options.totalTimeout = total;
        options.stallTimeout = stall;
        return options;
    };
    const struct {
        const char* limit;
        net::HttpOptions options;
    } cases[] = {{"stall", limited(0, 1)}, {"total", limited(1, 0)}};
    TestServer server;
    server.route("/hang", {.hang = true});
    net::curl::Worker worker;
    for (const auto& c : cases) {
        auto transfer = std::make_shared<RecordingTransfer>(server.url("/hang"), false, c.options);
        worker.submit(transfer);
        ASSERT_TRUE(transfer->waitEnded(std::chrono::seconds(8))) << c.limit;
        EXPECT_TRUE(transfer->done()) << c.limit;
        EXPECT_EQ(transfer->code(), CURLE_OPERATION_TIMEDOUT) << c.limit;
    }
}

TEST(CurlWorker, StopAbandonsRunningAndLaterTransfers) {
    TestServer server;
    server.route("/hang", {.hang = true});
    net::curl::Worker worker;
    auto running = std::make_shared<RecordingTransfer>(server.url("/hang"));
    worker.submit(running);
    for (int i = 0; i < 500 && server.hits("/hang") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    worker.stop();
    EXPECT_TRUE(running->abandoned());
    EXPECT_FALSE(running->done());

    auto late = std::make_shared<RecordingTransfer>(server.url("/hang"));
    worker.submit(late);
    EXPECT_TRUE(late->abandoned()) << "a blocking caller must not wait for a stopped worker";
}

} // namespace

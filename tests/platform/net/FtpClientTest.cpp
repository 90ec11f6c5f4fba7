#include "net/FtpClient.hpp"

#include "FtpTestServer.hpp"
#include "TempFolder.hpp"
#include "TestCertificate.hpp"
#include "platform/Folders.hpp"
#include "platform/ManualRunLoop.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using testsupport::FtpTestServer;

// Real transfers on loopback take milliseconds; this only bounds a broken test.
constexpr std::chrono::seconds WaitLimit{30};

// Records every report in order, as one line each.
class Recorder : public net::FtpClientDelegate {
public:
    void didStartRequest(const net::FtpUploadRequest& request) override {
        events.push_back("start " + request.identifier);
    }
    void didCompletePercent(float fraction, const net::FtpUploadRequest& request) override {
        if (fractionsOf.empty() || fractionsOf == request.identifier) fractions.push_back(fraction);
        if (onProgress) onProgress(request);
    }
    void didCompleteUploadRequest(const net::FtpUploadRequest& request) override {
        events.push_back("done " + request.identifier);
    }
    void didFailRequest(const net::FtpUploadRequest& request, const net::FtpError& error) override {
        events.push_back("fail " + request.identifier);
        errors.push_back(error);
    }
    bool ended(size_t count) const {
        size_t n = 0;
        for (const auto& e : events)
            if (e.rfind("done", 0) == 0 || e.rfind("fail", 0) == 0) ++n;
        return n >= count;
    }

    std::vector<std::string> events;
    std::vector<float> fractions;
    std::string fractionsOf; // only this request's fractions are kept; empty: all
    std::vector<net::FtpError> errors;
    std::function<void(const net::FtpUploadRequest&)> onProgress;
};

class FtpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new FtpTestServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(server->running()) << server->log();
        server->clearUploads();
    }

    std::string localFile(const std::string& name, const std::string& bytes) {
        const std::string path = folder.file(name);
        platform::writeFileAtomically(path, bytes);
        return path;
    }
    static std::string uploaded(const std::string& name) {
        return platform::readFile(server->home("listener") + "/" + name).value_or("<missing>");
    }
    static net::FtpLogin login() { return {server->url(), "listener", "test-password"}; }

    // Starts the queue and runs the loop until count requests have ended.
    void run(net::FtpClient& client, Recorder& recorder, size_t count = 1) {
        client.setDelegate(&recorder);
        client.startProcessingRequests();
        EXPECT_TRUE(recorder.events.empty()) << "reported inside startProcessingRequests()";
        loop->runUntil([&] { return recorder.ended(count); }, WaitLimit);
        loop->runUntilIdle();
    }

    static FtpTestServer* server;
    testsupport::TempFolder folder;
    platform::ScopedManualRunLoop loop;
};

FtpTestServer* FtpClientTest::server = nullptr;

TEST_F(FtpClientTest, UploadsInQueueOrderWithExactNamesAndBytes) {
    std::string big(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 % 251);
    net::FtpClient client(login());
    Recorder recorder;
    const auto first = client.addRequestForUploadingFile(localFile("a", big), "Alpha%201,x y,ÆØ.m4a");
    recorder.fractionsOf = first;
    client.addRequestForUploadingFile(localFile("b", "{\"Description\":\"hei\"}"), "side.json", "json");
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(client.requestCount(), 2u);
    run(client, recorder, 2);
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"start " + first, "done " + first, "start json", "done json"}));
    EXPECT_EQ(uploaded("Alpha%201,x y,ÆØ.m4a"), big);
    EXPECT_EQ(uploaded("side.json"), "{\"Description\":\"hei\"}");
    ASSERT_FALSE(recorder.fractions.empty());
    EXPECT_FLOAT_EQ(recorder.fractions.back(), 1.0f);
    for (size_t i = 1; i < recorder.fractions.size(); ++i)
        EXPECT_GT(recorder.fractions[i], recorder.fractions[i - 1]);
    EXPECT_EQ(client.requestCount(), 0u);
}

TEST_F(FtpClientTest, FailuresCarryTheirCodeAndText) {
    // A port that nobody listens on: bound, never listening, closed only after the test.
    const int socketFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string closed = "ftp://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    const std::string file = localFile("f", "bytes");
    const struct {
        net::FtpLogin login;
        std::string localPath;
        std::string remotePath;
        int code;
        const char* message;
    } cases[] = {
        {{server->url(), "listener", "wrong"}, file, "x", 530, "Not logged in."},
        {{closed, "listener", "test-password"}, file, "x", 902, "Unable to open stream."},
        {{"  ", "listener", "test-password"}, file, "x", 901, "Hostname is nil."},
        {{"http://127.0.0.1/", "listener", "test-password"}, file, "x", 902, "Unable to open stream."},
        {login(), folder.file("missing"), "x", 905, "Data is nil."},
        {login(), folder.path(), "x", 905, "Data is nil."},
        {login(), file, "../escape", 553, "Illegal file name."},
        {login(), file, "a//b", 553, "Illegal file name."},
    };
    for (const auto& c : cases) {
        // The server takes its time to refuse a login (3 s), as servers do; the default time-outs wait.
        net::FtpClient client(c.login);
        Recorder recorder;
        const auto id = client.addRequestForUploadingFile(c.localPath, c.remotePath);
        run(client, recorder);
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"start " + id, "fail " + id})) << c.code;
        ASSERT_EQ(recorder.errors.size(), 1u);
        EXPECT_EQ(recorder.errors[0].code, c.code) << recorder.errors[0].description();
        EXPECT_EQ(recorder.errors[0].message, c.message);
        EXPECT_EQ(recorder.errors[0].description().find("test-password"), std::string::npos);
    }
    ::close(socketFd);
    EXPECT_TRUE(server->files("listener").empty());
    EXPECT_TRUE(platform::fileExists(file));
}

TEST_F(FtpClientTest, AFailureDoesNotStopTheRequestsQueuedBehindIt) {
    net::FtpClient client(login());
    Recorder recorder;
    client.addRequestForUploadingFile(folder.file("missing"), "a", "first");
    client.addRequestForUploadingFile(localFile("b", "b"), "b", "second");
    run(client, recorder, 2);
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"start first", "fail first", "start second", "done second"}));
}

TEST_F(FtpClientTest, CancelInsideAReportDropsEverythingSilently) {
    net::FtpClient client(login());
    Recorder recorder;
    recorder.onProgress = [&](const net::FtpUploadRequest&) { client.cancelAllRequests(); };
    client.addRequestForUploadingFile(localFile("a", std::string(8 * 1024 * 1024, 'a')), "a", "first");
    client.addRequestForUploadingFile(localFile("b", "b"), "b", "second");
    client.setDelegate(&recorder);
    client.startProcessingRequests();
    loop->runUntil([&] { return !recorder.fractions.empty(); }, WaitLimit);
    // Whatever the worker had posted before the cancel arrives now and must be dropped.
    loop->runUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"start first"}));
    EXPECT_EQ(recorder.fractions.size(), 1u);
    EXPECT_EQ(client.requestCount(), 0u);
}

TEST(FtpClientServers, FullOrStalledServersFailWithinTheirTimeOut) {
    const struct {
        testsupport::FtpTestServerOptions options;
        int code;
    } cases[] = {{{.full = true}, 552}, {{.stallStore = true}, 909}};
    for (const auto& c : cases) {
        FtpTestServer server(c.options);
        ASSERT_TRUE(server.running()) << server.log();
        testsupport::TempFolder folder;
        platform::ScopedManualRunLoop loop;
        platform::writeFileAtomically(folder.file("f"), "bytes");
        net::FtpOptions options;
        options.responseTimeout = 1;
        net::FtpClient client({server.url(), "listener", "test-password"}, options);
        Recorder recorder;
        client.setDelegate(&recorder);
        client.addRequestForUploadingFile(folder.file("f"), "f");
        const auto started = std::chrono::steady_clock::now();
        client.startProcessingRequests();
        loop->runUntil([&] { return recorder.ended(1); }, WaitLimit);
        ASSERT_EQ(recorder.errors.size(), 1u) << c.code;
        EXPECT_EQ(recorder.errors[0].code, c.code) << recorder.errors[0].description();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
    }
}

// A server that offers AUTH TLS must prove who it is: no falling back to plain FTP once it has offered.
// (pyftpdlib's TLS data channel resets curl's TLS handshake on it, so the trusted path is not tried
// here.)
TEST(FtpClientTls, AServerOfferingTlsWithAnUntrustedCertificateGetsNothing) {
    testsupport::TempFolder certificates;
    const auto certificate = testsupport::TestCertificate::create(certificates.path(), "127.0.0.1");
    FtpTestServer server({.tls = certificate});
    ASSERT_TRUE(server.running()) << server.log();
    testsupport::TempFolder folder;
    platform::ScopedManualRunLoop loop;
    platform::writeFileAtomically(folder.file("f"), "secret bytes");
    net::FtpOptions options;
    // Trusting another certificate stands for a server whose certificate does not check out.
    options.caFile =
        testsupport::TestCertificate::create(certificates.path(), "127.0.0.1", "other").certificateFile;
    net::FtpClient client({server.url(), "listener", "test-password"}, options);
    Recorder recorder;
    client.setDelegate(&recorder);
    client.addRequestForUploadingFile(folder.file("f"), "f");
    client.startProcessingRequests();
    loop->runUntil([&] { return recorder.ended(1); }, WaitLimit);
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_EQ(recorder.errors[0].code, 902) << recorder.errors[0].description();
    EXPECT_TRUE(server.files("listener").empty());
    EXPECT_EQ(server.log().find("logged in"), std::string::npos) << "the password went out";
}

TEST(FtpErrorText, EveryCodeHasItsText) {
    EXPECT_EQ(net::FtpError::messageFor(552), "Server allocation exceeded!");
    EXPECT_EQ(net::FtpError::messageFor(909), "Stream timed out with no response from server.");
    EXPECT_EQ(net::FtpError::messageFor(421), "FTP Error: 421");
    EXPECT_EQ(net::FtpError::fromCurl(CURLE_UPLOAD_FAILED, 553, "").code, 553);
    EXPECT_EQ(net::FtpError::fromCurl(CURLE_UPLOAD_FAILED, 0, "").code, 554);
}

} // namespace

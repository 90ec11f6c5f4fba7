/*
 * Tests CrashReporter twice over: writing a report when a fatal signal ends the process, and
 * sending a report left from an earlier run. Pickup runs processPendingReport with a folder, host,
 * key, completion and optional HTTP client, then pumps its own loop until the completion says
 * whether the report was taken. The sending tests use a TLS test server whose generated
 * certificate the client trusts through caFile; plain HTTP, an empty host and an error status all
 * leave the report in place.
 */
#include "radio/app/CrashReporter.hpp"

#include "TempFolder.hpp"
#include "TestCertificate.hpp"
#include "TestServer.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"

#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::TempFolder;
using testsupport::TestServer;

// A child installs the reporter and crashes; the parent sees the signal and the report.
TEST(CrashReporter, AFatalSignalLeavesAReportAndStillEndsTheProcess) {
    TempFolder folder;
    for (int signal : {SIGSEGV, SIGABRT}) {
        // The crash happens in a forked child, so only it dies and the parent can check how it
        // ended.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child installs the reporter and raises the signal; reaching _exit would mean the
            // signal was swallowed.
            CrashReporter::install(folder.path());
            ::raise(signal);
            ::_exit(0); // not reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the crash must not be swallowed";
        EXPECT_EQ(WTERMSIG(status), signal);
        auto report = platform::readFile(CrashReporter::reportPath(folder.path()));
        ASSERT_TRUE(report);
        EXPECT_NE(report->find(signal == SIGSEGV ? "signal: SIGSEGV (11)" : "signal: SIGABRT (6)"),
                  std::string::npos);
        EXPECT_NE(report->find("thread: "), std::string::npos);
        EXPECT_NE(report->find("backtrace:\n"), std::string::npos);
        EXPECT_GT(report->size(), 80u); // frames follow
        // A leftover .part file would mean the report was never put in its final place.
        EXPECT_FALSE(platform::fileExists(CrashReporter::reportPath(folder.path()) + ".part"));
    }
}

struct Pickup {
    TempFolder folder;
    platform::ScopedManualRunLoop loop;
    std::optional<bool> taken;

    // The completion fills taken, which ends the wait; without a report or a send it stays empty
    // until the limit.
    void run(const std::string& host, const std::string& key, std::shared_ptr<net::HttpClient> client = {}) {
        CrashReporter::processPendingReport(
            folder.path(), host, key, [this](bool t) { taken = t; }, client);
        loop->runUntil([&] { return taken.has_value(); }, std::chrono::seconds(15));
    }
    std::string path() const { return CrashReporter::reportPath(folder.path()); }
};

TEST(CrashReporter, APendingReportGoesOnceOverHttpsWithItsKeyAndIsRemoved) {
    Pickup p;
    const auto certificate = testsupport::TestCertificate::create(p.folder.path(), "127.0.0.1");
    TestServer server(certificate);
    server.route("/crash", {.body = "thanks"});
    ASSERT_TRUE(platform::writeFileAtomically(p.path(), "Crash report\nsignal: SIGSEGV (11)\n"));
    net::HttpOptions options;
    // The client trusts the test certificate through its CA file.
    options.caFile = certificate.certificateFile;
    auto client = std::make_shared<net::HttpClient>("", options);

    platform::LogCapture log;
    p.run(server.url(), "0123456789abcdef0123456789abcdef01234567", client);
    EXPECT_EQ(p.taken, true);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].body, "Crash report\nsignal: SIGSEGV (11)\n");
    EXPECT_EQ(server.requests()[0].header("X-Crash-Key"), "0123456789abcdef0123456789abcdef01234567");
    EXPECT_FALSE(platform::fileExists(p.path()));
    EXPECT_NE(log.text().find("the previous run crashed"), std::string::npos);
    EXPECT_EQ(log.text().find("0123456789abcdef"), std::string::npos) << "the key is never logged";

    // Nothing left: the next launch sends nothing.
    p.taken.reset();
    // With the file gone, the run answers false and makes no request.
    p.run(server.url(), "k", client);
    EXPECT_EQ(p.taken, false);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(CrashReporter, AReportStaysWhenItCannotGoOverHttps) {
    struct Case {
        const char* name;
        bool plainHttp;
        bool emptyHost;
        int status;
    } cases[] = {{"no crash host", false, true, 200},
                 {"plain http host", true, false, 200},
                 {"host answers 500", false, false, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pickup p;
        const auto certificate = testsupport::TestCertificate::create(p.folder.path(), "127.0.0.1");
        std::unique_ptr<TestServer> server =
            c.plainHttp ? std::make_unique<TestServer>() : std::make_unique<TestServer>(certificate);
        server->route("/crash", {.status = c.status});
        ASSERT_TRUE(platform::writeFileAtomically(p.path(), "report"));
        net::HttpOptions options;
        options.caFile = certificate.certificateFile;
        p.run(c.emptyHost ? "" : server->url(), "key", std::make_shared<net::HttpClient>("", options));
        EXPECT_EQ(p.taken, false);
        EXPECT_TRUE(platform::fileExists(p.path()));
        // Plain HTTP and an empty host are turned down before any request; a 500 is reached, yet
        // the report still stays.
        if (c.plainHttp || c.emptyHost) {
            EXPECT_EQ(server->requests().size(), 0u);
        }
    }
}

} // namespace

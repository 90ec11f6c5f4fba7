/*
 * Tests the one-time attribution ping: a request to the attribution host whose query carries
 * escaped device facts, guarded by an installed flag in user defaults. The fixture points the app
 * folder at a temporary folder, resets user defaults and aims the host setting at a loopback test
 * server; the destructor undoes the same three. ping() runs the loop until the log shows either a
 * handled response or a connection failure, so each test checks a finished outcome. Further tests
 * cover where the web engine's User-Agent comes from, the gathered facts, the choice of device
 * address from interface lists and os-release parsing.
 */
#include "radio/app/Leadmill.hpp"

#include "TempFolder.hpp"
#include "TestServer.hpp"
#include "platform/DeviceInfo.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/Settings.hpp"
#include "platform/UserDefaults.hpp"
#include "radio/app/AppInfo.hpp"

#include <gtest/gtest.h>

namespace {

using testsupport::TestServer;

struct LeadmillTest : ::testing::Test {
    testsupport::TempFolder folder;
    platform::ScopedManualRunLoop loop;
    TestServer server;

    LeadmillTest() {
        platform::Folders::setRoot(folder.file("app"));
        platform::UserDefaults::resetStandard();
        platform::Settings::shared().set(platform::setting::AttributionHost, server.url("/"));
    }
    ~LeadmillTest() override {
        platform::Settings::shared().reload();
        platform::UserDefaults::resetStandard();
        platform::Folders::setRoot("");
    }

    static Leadmill::Facts facts() {
        Leadmill::Facts f;
        // Spaces, '&', '=' and '/' in these values exercise the query escaping checked below.
        f.model = "Board & Co=1";
        f.osName = "Debian GNU/Linux";
        f.osVersion = "12";
        f.carrierName = "Tele&Net=x";
        f.vendorId = "0F6C0D2E-1111-4222-8333-944455556666";
        f.advertisingId = Leadmill::ZeroIdentifier;
        f.bundleId = "no.skora.radio";
        f.ip = "10.1.2.3";
        f.userAgent = "Agent/1.0 (X11)";
        return f;
    }

    // Pings once and waits until the answer was handled.
    void ping(const Leadmill::Facts& f) {
        platform::LogCapture handled;
        Leadmill::create()->registerApp(f);
        // The predicate watches for the two log lines that end a ping, one for each outcome.
        loop->runUntil(
            [&] {
                return handled.contains("Leadmill: connection fail") ||
                       handled.contains("Leadmill: Response");
            },
            std::chrono::seconds(15));
    }
};

TEST_F(LeadmillTest, ThePingCarriesEscapedFactsAndAnyAnswerEndsThePings) {
    platform::LogCapture log;
    // 404, 500 and 200 all set the flag: any HTTP answer ends the pings, and only a failed
    // connection does not.
    for (int status : {404, 500, 200}) {
        // The flag is cleared each round so that every status gets its own ping.
        platform::UserDefaults::standard().setBool(Leadmill::InstalledKey, false);
        server.route("/ping", {.status = status, .body = "{}"});
        ping(facts());
        EXPECT_TRUE(platform::UserDefaults::standard().boolean(Leadmill::InstalledKey)) << status;
    }
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    // Each escaped value stays one query field: space, '&', '=' and '/' appear as %20, %26, %3D
    // and %2F.
    EXPECT_EQ(requests[0].query,
              "device_brand=Apple&device_model=Board%20%26%20Co%3D1&device_os=Debian%20GNU%2FLinux"
              "&device_os_version=12&odin=Tele%26Net%3Dx&ios_ifv=0F6C0D2E-1111-4222-8333-944455556666"
              "&ios_ifa=00000000-0000-0000-0000-000000000000&adv_sub=%28null%29-%28null%29-no.skora.radio"
              "&device_ip=10.1.2.3");
    EXPECT_EQ(requests[0].header("User-Agent"), "Agent/1.0 (X11)");
    EXPECT_EQ(log.count("Leadmill: Request has finished"), 3u);
    EXPECT_FALSE(log.contains("Leadmill: connection fail"));

    // Installed: no more pings.
    Leadmill::create()->registerApp(facts());
    // With the flag set, registerApp sends nothing; the request count stays at the three above.
    loop->runUntilIdle();
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(LeadmillTest, ARefusedConnectionLeavesTheFlagForTheNextLaunch) {
    // Port 1 on loopback refuses the connection, so the ping ends in the failure path.
    platform::Settings::shared().set(platform::setting::AttributionHost, "http://127.0.0.1:1/");
    platform::LogCapture log;
    Leadmill::create()->registerApp(facts());
    loop->runUntil([&] { return log.contains("Leadmill: connection fail"); }, std::chrono::seconds(15));
    // The flag stays false, so the next launch pings again.
    EXPECT_FALSE(platform::UserDefaults::standard().boolean(Leadmill::InstalledKey));
}

// The window's engine is asked its User-Agent only for a ping that goes, and once; the ping waits
// for the answer.
TEST_F(LeadmillTest, TheEnginesUserAgentIsAskedOnlyForAPingThatGoes) {
    int asked = 0;
    std::function<void(std::string)> answer;
    // The source stores the reply instead of answering, so the test decides when the engine
    // answers.
    appinfo::setWebUserAgentSource([&](std::function<void(std::string)> reply) {
        ++asked;
        answer = std::move(reply);
    });
    server.route("/ping", {.body = "{}"});
    // Neither this call (already installed) nor the one after it (empty host) sends a ping, and
    // neither asks the engine.
    platform::UserDefaults::standard().setBool(Leadmill::InstalledKey, true);
    Leadmill::create()->registerApp();
    platform::UserDefaults::standard().setBool(Leadmill::InstalledKey, false);
    platform::Settings::shared().set(platform::setting::AttributionHost, "");
    Leadmill::create()->registerApp();
    loop->runUntilIdle();
    EXPECT_EQ(asked, 0);

    platform::Settings::shared().set(platform::setting::AttributionHost, server.url("/"));
    platform::LogCapture handled;
    Leadmill::create()->registerApp();
    loop->runUntilIdle();
    ASSERT_EQ(asked, 1);
    EXPECT_TRUE(server.requests().empty()) << "the ping went before the engine answered";
    // Answering now releases the held ping, which carries the engine's agent.
    answer("Engine/2.0 (X11)");
    loop->runUntil([&] { return handled.contains("Leadmill: Response"); }, std::chrono::seconds(15));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("User-Agent"), "Engine/2.0 (X11)");
    // The answer is kept: askWebUserAgent replies from it at once, and the source is not asked a
    // second time.
    EXPECT_EQ(appinfo::webUserAgent(), "Engine/2.0 (X11)");
    bool told = false;
    appinfo::askWebUserAgent([&](const std::string& agent) { told = agent == "Engine/2.0 (X11)"; });
    EXPECT_TRUE(told);
    EXPECT_EQ(asked, 1);
    // Cleared because the source captures locals of this test by reference.
    appinfo::setWebUserAgentSource(nullptr);
}

TEST_F(LeadmillTest, TheGatheredFactsKeepOneVendorIdAndAnAllZeroAdvertisingId) {
    const auto first = Leadmill::Facts::gather();
    const auto second = Leadmill::Facts::gather();
    EXPECT_EQ(first.vendorId.size(), 36u);
    // The vendor id is kept stable across gathers.
    EXPECT_EQ(first.vendorId, second.vendorId);
    // The system has no advertising identifier, whatever the settings say.
    platform::Settings::shared().set("limit ad tracking", "no");
    EXPECT_EQ(Leadmill::Facts::gather().advertisingId, "00000000-0000-0000-0000-000000000000");
    // carrierName is an optional, and it is empty here.
    EXPECT_FALSE(first.carrierName);
    EXPECT_FALSE(first.osName.empty());
}

TEST(LeadmillAddress, WirelessThenWiredThenNone) {
    using List = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        List interfaces;
        const char* expected;
    } cases[] = {
        {{{"lo", "127.0.0.1"}, {"enp3s0", "192.168.1.5"}, {"wlp2s0", "10.0.0.7"}}, "10.0.0.7"},
        {{{"lo", "127.0.0.1"}, {"eth0", "192.168.1.5"}, {"eth0", "192.168.1.6"}}, "192.168.1.6"},
        {{{"lo", "127.0.0.1"}, {"docker0", "172.17.0.1"}}, "0.0.0.0"},
        {{}, "0.0.0.0"},
    };
    // Worked cases: a wireless address wins over a wired one; of two addresses on the same wired
    // interface the later one is taken; loopback and docker interfaces do not count, which leaves
    // 0.0.0.0.
    for (const Case& c : cases)
        EXPECT_EQ(Leadmill::addressFor(c.interfaces), c.expected);
}

TEST(DeviceInfo, OsReleaseValuesWithAndWithoutQuotes) {
    // Comment lines are skipped, and double or single quotes around a value are stripped; unquoted
    // values are read as they stand.
    auto os = platform::parseOsRelease("# comment\nNAME=\"Debian GNU/Linux\"\nVERSION_ID='12'\nID=debian\n");
    EXPECT_EQ(os.name, "Debian GNU/Linux");
    EXPECT_EQ(os.version, "12");
    os = platform::parseOsRelease("NAME=postmarketOS\nVERSION_ID=v23.12\n");
    EXPECT_EQ(os.name, "postmarketOS");
    EXPECT_EQ(os.version, "v23.12");
    EXPECT_FALSE(platform::deviceModel().empty());
}

} // namespace

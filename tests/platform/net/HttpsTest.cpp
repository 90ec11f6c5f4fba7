/*
 * Checks TLS in the client with certificates created in the fixture's folder: a request succeeds
 * only when the served certificate is trusted through caFile and names 127.0.0.1. A failed check
 * must stop the request before the route sees it, for both get and the blocking fetch. A second
 * test shows an HTTPS page redirecting to plain HTTP is followed.
 */
#include "NetTest.hpp"

using nettest::NetTest;
using testsupport::TestCertificate;
using testsupport::TestServer;

namespace {

class HttpsTest : public NetTest {};

TEST_F(HttpsTest, VerifiesThePeerAndTheHost) {
    const auto loopback = TestCertificate::create(folder.path(), "127.0.0.1", "loopback");
    const auto wrongHost = TestCertificate::create(folder.path(), "wrong.example", "wrong");
    struct Case {
        const char* name;
        const TestCertificate& served;
        std::string trusted; // the client's certificate file; empty: the system's
        bool ok;
    };
    // Only the first row pairs a trusted file with the right host; the others lack trust or name
    // another host.
    const Case cases[] = {
        {"trusted certificate for 127.0.0.1", loopback, loopback.certificateFile, true},
        {"self-signed, not trusted", loopback, "", false},
        {"trusted, but for another host", wrongHost, wrongHost.certificateFile, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestServer server(c.served);
        server.route("/secure", {.body = "tls"});
        net::HttpOptions options;
        options.caFile = c.trusted;
        net::HttpClient client(server.url(), options);

        auto response = getAndWait(client, "/secure");
        EXPECT_EQ(response.ok(), c.ok) << response.error;
        EXPECT_EQ(response.body, c.ok ? "tls" : "");
        EXPECT_EQ(client.fetch({.url = "/secure"}).ok(), c.ok);
        if (!c.ok) {
            // Verification must fail before any request reaches the route handler.
            EXPECT_EQ(server.hits("/secure"), 0u);
        }
    }
}

TEST_F(HttpsTest, RedirectFromHttpsToHttpIsFollowed) {
    // Both schemes are allowed for redirects; only others are refused.
    const auto loopback = TestCertificate::create(folder.path(), "127.0.0.1");
    TestServer plain;
    plain.route("/plain", {.body = "plain"});
    TestServer secure(loopback);
    // The redirect target is an absolute http address on a second, plain server.
    secure.route("/go", {.redirectTo = plain.url("/plain")});
    net::HttpOptions options;
    options.caFile = loopback.certificateFile;
    net::HttpClient client(secure.url(), options);
    auto response = getAndWait(client, "/go");
    EXPECT_TRUE(response.hasData()) << response.error;
    EXPECT_EQ(response.body, "plain");
}

} // namespace

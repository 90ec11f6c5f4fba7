/*
 * Exercises the HTTP client against a local test server: status rules, query building, base
 * resolution, redirect and scheme limits, file addresses confined to the resources folder,
 * completion delivery, cancellation, the blocking fetch and POST bodies and headers. Most tests
 * send a request through the fixture's getAndWait, which runs the manual main loop until the
 * completion arrives. They then inspect the response and the server's request log. The
 * parameterised outcome test drives one table of routes with expected status, ok flag and body,
 * and checks in every case that the key in the query never reaches error text or the log.
 */
#include "NetTest.hpp"
#include "platform/Log.hpp"
#include "platform/Url.hpp"

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using nettest::NetTest;
using testsupport::TestRoute;
using testsupport::TestServer;

namespace {

// The catalogue's API key travels in the query; no error text or log line may show it.
const platform::Dictionary KeyedParameters{{"apiKey", "SECRET-KEY-123"}, {"detailLevel", "Extended"}};

// One row of the status table; refusedPort makes the test stop the server before the request, so
// the connection is refused and the expected status stays 0.
struct OutcomeCase {
    const char* name;
    TestRoute route;
    double timeout; // 0: the client's
    bool refusedPort;
    long status;
    bool ok;
    std::string body; // expected data (only a 200 carries any)
};

// redirect301 expects the final 200 and "arrived" from /target because the redirect is followed;
// other2xx202 is ok yet expects an empty body; cutOffBody sends 100 of 1000 bytes and must fail
// although the status line said 200.
const OutcomeCase OutcomeCases[] = {
    {"ok200", {.body = "hello", .headers = {{"X-Test", "yes"}}}, 0, false, 200, true, "hello"},
    {"noContent204", {.status = 204}, 0, false, 204, true, ""},
    {"other2xx202", {.status = 202, .body = "queued"}, 0, false, 202, true, ""},
    {"redirect301", {.status = 301, .redirectTo = "/target"}, 0, false, 200, true, "arrived"},
    {"notFound404", {.status = 404, .body = "missing"}, 0, false, 404, false, ""},
    {"serverError500", {.status = 500, .body = "broken"}, 0, false, 500, false, ""},
    {"refusedPort", {}, 0, true, 0, false, ""},
    {"timeout", {.body = "late", .delay = 5}, 0.3, false, 0, false, ""},
    {"cutOffBody", {.body = std::string(1000, 'x'), .cutAfter = 100}, 0, false, 200, false, ""},
};

// Names the case in test listings (in place of its bytes).
void PrintTo(const OutcomeCase& c, std::ostream* out) {
    *out << c.name;
}

// Combines NetTest's loop and temporary folder with one OutcomeCase row as the parameter.
class HttpOutcome : public NetTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(HttpOutcome, FollowsTheStatusRulesAndKeepsTheQueryOutOfErrors) {
    const OutcomeCase& c = GetParam();
    TestServer server;
    server.route("/x", c.route);
    // Registered for every row so redirect301 lands on a route that also sends the X-Test header
    // checked below.
    server.route("/target", {.body = "arrived", .headers = {{"X-Test", "yes"}}});
    // Read before a possible stop, so the refused case still has an address, now on a dead port.
    std::string base = server.url();
    if (c.refusedPort) server.stop(); // nothing listens on that port any more

    // Set up before the request so every line logged while it runs can be checked.
    platform::LogCapture log;
    net::HttpClient client(base);
    auto response = getAndWait(client, {.url = "/x", .parameters = KeyedParameters, .timeout = c.timeout});

    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.ok(), c.ok) << response.error;
    // Data only for an ok 200; a 204 or 202 counts as ok but carries none.
    EXPECT_EQ(response.hasData(), c.ok && c.status == 200);
    EXPECT_EQ(response.body, c.body);
    if (c.ok) {
        EXPECT_EQ(response.error, "");
    } else {
        EXPECT_NE(response.error, "");
        // Each failure message must name base plus /x, while the check below forbids the
        // key-carrying query in the same text.
        EXPECT_NE(response.error.find(base + "/x"), std::string::npos) << response.error;
    }
    if (c.status == 200 && c.ok) {
        // Looked up as "x-test" although sent as "X-Test", so header names must match
        // case-insensitively.
        EXPECT_EQ(response.headers.get("x-test"), "yes");
    }
    EXPECT_EQ(response.error.find("SECRET"), std::string::npos) << response.error;
    EXPECT_FALSE(log.contains("SECRET"));
    // Exactly one "HTTP Code = " line for ok non-200 answers (204, 202) and none otherwise;
    // redirect301 ends in a 200, so it logs none.
    EXPECT_EQ(log.count("HTTP Code = "), c.ok && c.status != 200 ? 1u : 0u) << log.text();
    if (c.ok && c.status != 200) {
        EXPECT_TRUE(log.contains("HTTP Code = " + std::to_string(c.status)));
    }
}

// Names each instance after the row's name field rather than its index.
INSTANTIATE_TEST_SUITE_P(Statuses, HttpOutcome, ::testing::ValuesIn(OutcomeCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Gives each test its own TestServer, destroyed with the fixture.
class HttpClientTest : public NetTest {
protected:
    TestServer server;
};

TEST_F(HttpClientTest, ServerSeesTheBuiltQueryAndTheUserAgent) {
    server.route("/services/MetaContent.ashx", {.body = "[]"});
    // Mixes a mixed-case key, an integer value, non-ASCII letters, spaces, a slash and reserved
    // symbols to test encoding and ordering together.
    platform::Dictionary parameters{{"method", "OnairInformation"},
                                    {"stationId", 7},
                                    {"Name", "Radio æøå / x y"},
                                    {"sym", ":/?&=;+!@#$()~'"}};
    net::HttpClient client(server.url());
    auto response = getAndWait(client, {.url = "/services/MetaContent.ashx", .parameters = parameters});
    ASSERT_TRUE(response.hasData()) << response.error;

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // The raw query the server received must equal buildQuery's output byte for byte.
    EXPECT_EQ(requests[0].query, platform::buildQuery(parameters));
    // Case-insensitive order gives method, Name, stationId, sym; plain byte order would put "Name"
    // first since 'N' sorts before 'm'.
    EXPECT_EQ(requests[0].query.rfind("method=OnairInformation&Name=", 0), 0u) << "sorted case-insensitively";
    EXPECT_NE(requests[0].query.find("&stationId=7"), std::string::npos);
    // None of these characters may appear raw; '=', '&' and '%' are left out because they separate
    // pairs or start escapes.
    EXPECT_EQ(requests[0].query.find_first_of(" /:?!@#$()~'+;", 0), std::string::npos) << requests[0].query;
    // With no User-Agent given, the default from a fresh HttpOptions is sent.
    EXPECT_EQ(requests[0].header("User-Agent"), net::HttpOptions{}.userAgent);
}

struct BaseCase {
    const char* base; // path below the server's address
    const char* relative;
    const char* path;  // as the server sees it
    const char* query; // as the server sees it
};

TEST_F(HttpClientTest, ResolvesRelativeAddressesAgainstTheBase) {
    // Rows cover a base without and with a trailing slash, a leading slash that replaces the base
    // path, an empty base, and a query in the relative address merged before the parameters
    // (fixed=1 then k=v).
    const BaseCase cases[] = {
        {"/api/v1", "services/x", "/api/v1/services/x", ""},
        {"/api/v1/", "services/x", "/api/v1/services/x", ""},
        {"/api/v1", "/services/x", "/services/x", ""},
        {"", "services/x", "/services/x", ""},
        {"/api/v1", "services/x?fixed=1", "/api/v1/services/x", "fixed=1&k=v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.relative);
        // Clears the log so requests() holds only this row's request.
        server.clearLog();
        net::HttpClient client(server.url(c.base));
        platform::Dictionary parameters;
        // Only the last row expects a query, so only it gets a parameter; the others send an empty
        // query.
        if (*c.query) parameters["k"] = "v";
        getAndWait(client, {.url = c.relative, .parameters = parameters});
        auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].path, c.path);
        EXPECT_EQ(requests[0].query, c.query);
    }
    // An absolute address ignores the base.
    server.clearLog();
    net::HttpClient client(server.url("/api/v1"));
    // The server's full URL is absolute, so the /api/v1 base must not be prefixed.
    getAndWait(client, server.url("/elsewhere"));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/elsewhere");
}

// A bare TCP listener on loopback that tells whether anyone connected to it.
class ConnectionWitness {
public:
    // The zeroed address leaves port 0, so bind picks a free port and getsockname reads it back;
    // the non-blocking socket lets accept return at once.
    ConnectionWitness() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // Any failing step records a test failure but construction goes on, leaving the port
        // possibly 0.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "cannot listen on loopback";
        port_ = ntohs(address.sin_port);
    }
    ~ConnectionWitness() { ::close(fd_); }
    int port() const { return port_; }
    // accept on the non-blocking socket fails when no connection is queued, so this reports only
    // connections already made, and each call consumes at most one.
    bool connected() const {
        const int client = ::accept(fd_, nullptr, nullptr);
        if (client >= 0) ::close(client);
        return client >= 0;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Every target is a non-HTTP scheme aimed at the witness, a local file, or a self-redirecting
// /loop; each must fail with an empty body and no connection to the witness.
TEST_F(HttpClientTest, RedirectsOnlyToHttpAndOnlySoFar) {
    ConnectionWitness witness;
    const std::string port = std::to_string(witness.port());
    const std::string targets[] = {"ftp://127.0.0.1:" + port + "/file", "ftps://127.0.0.1:" + port + "/file",
                                   "gopher://127.0.0.1:" + port + "/_x", "file:///etc/hostname", "/loop"};
    server.route("/loop", {.redirectTo = "/loop"});
    for (const auto& target : targets) {
        SCOPED_TRACE(target);
        // Re-registering /start replaces its redirect target for this iteration.
        server.route("/start", {.status = 302, .redirectTo = target});
        net::HttpClient client(server.url());
        auto response = getAndWait(client, net::HttpRequest{.url = "/start", .timeout = 3});
        EXPECT_FALSE(response.ok());
        EXPECT_EQ(response.body, "");
        EXPECT_FALSE(witness.connected()) << "the client followed the redirect";
    }
    // Across all iterations /loop may be requested at most once plus the default maxRedirects
    // follow-ups.
    EXPECT_LE(server.hits("/loop"), 1u + net::HttpOptions{}.maxRedirects);
}

// A client without a base must reject other schemes and an address that does not parse, always
// with an error text.
TEST_F(HttpClientTest, RefusesOtherSchemesOutright) {
    net::HttpClient client;
    for (const char* address : {"ftp://127.0.0.1/x", "gopher://127.0.0.1/", "not an address"}) {
        SCOPED_TRACE(address);
        auto response = getAndWait(client, address);
        EXPECT_FALSE(response.ok());
        EXPECT_NE(response.error, "");
    }
}

// Builds a resources tree with one file, a file outside it and a symlink inside pointing out, then
// makes that tree the resources folder until the end of the test.
TEST_F(HttpClientTest, ServesFileAddressesOnlyFromTheResources) {
    namespace fs = std::filesystem;
    const std::string resources = folder.file("resources");
    fs::create_directories(resources + "/covers");
    std::ofstream(resources + "/covers/news.png") << "PNGDATA";
    std::ofstream(folder.file("secret.txt")) << "SECRET";
    fs::create_symlink(folder.file("secret.txt"), resources + "/link.png");
    const std::string previous = platform::Folders::resources();
    platform::Folders::setResources(resources);

    net::HttpClient client;
    auto inside = getAndWait(client, "file://" + resources + "/covers/news.png");
    EXPECT_TRUE(inside.hasData()) << inside.error;
    EXPECT_EQ(inside.body, "PNGDATA");
    // The blocking fetch applies the same file rule as the asynchronous get.
    EXPECT_EQ(client.fetch({.url = "file://" + resources + "/covers/news.png"}).body, "PNGDATA");

    // Refused in turn: a path outside, a ".." escape, the same escape percent-encoded, a symlink
    // leading out, a missing file, a directory, a system file and a non-local host.
    const std::string refused[] = {
        "file://" + folder.file("secret.txt"),
        "file://" + resources + "/../secret.txt",
        "file://" + resources + "/covers/%2E%2E/%2E%2E/secret.txt",
        "file://" + resources + "/link.png",
        "file://" + resources + "/covers/missing.png",
        "file://" + resources + "/covers",
        "file:///etc/hostname",
        "file://otherhost" + resources + "/covers/news.png",
    };
    for (const auto& address : refused) {
        SCOPED_TRACE(address);
        auto response = getAndWait(client, address);
        EXPECT_FALSE(response.ok());
        EXPECT_EQ(response.body, "");
        EXPECT_FALSE(client.fetch({.url = address}).ok());
    }
    // Restores the previous folder so later tests are unaffected; only EXPECT checks precede it,
    // so this line is always reached.
    platform::Folders::setResources(previous);
}

// An ok answer, a 404 and an unsupported scheme are tried; even the immediate scheme failure must
// be delivered through the loop.
TEST_F(HttpClientTest, CompletionsRunOnTheMainLoopNeverInline) {
    server.route("/x", {.body = "ok"});
    net::HttpClient client(server.url());
    for (std::string address : {std::string("/x"), std::string("/missing"), std::string("ftp://h/x")}) {
        SCOPED_TRACE(address);
        // Reset so an id left from the previous iteration cannot satisfy the check.
        completionThread = {};
        getAndWait(client, address); // fails the test if the completion ran inside get()
        EXPECT_EQ(completionThread, std::this_thread::get_id());
    }
}

// Three ways to drop a request: cancel while in flight, cancel after the server answered but
// before delivery, and destroy the client.
TEST_F(HttpClientTest, CancelledRequestCallsNothing) {
    server.route("/slow", {.body = "late", .delay = 0.3});
    server.route("/fast", {.body = "quick"});
    net::HttpClient client(server.url());
    int calls = 0;
    auto slow = client.get({.url = "/slow"}, [&](const net::HttpResponse&) { ++calls; });
    EXPECT_TRUE(slow.active());
    slow.cancel();
    EXPECT_FALSE(slow.active());

    // Cancelled after the answer reached the worker, before the main loop delivered it.
    auto fast = client.get({.url = "/fast"}, [&](const net::HttpResponse&) { ++calls; });
    // Polls up to 500 × 2 ms for the server hit, then waits 100 ms more; the loop is not run
    // meanwhile, so the completion cannot have been delivered yet.
    for (int i = 0; i < 500 && server.hits("/fast") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    fast.cancel();

    // A client that goes away takes its requests with it.
    auto gone = std::make_unique<net::HttpClient>(server.url());
    gone->get({.url = "/fast"}, [&](const net::HttpResponse&) { ++calls; });
    gone.reset();

    // Runs the loop for 600 ms with a never-true predicate, longer than /slow's 0.3 s delay, so
    // any surviving completion would run and raise calls.
    loop->runUntil([] { return false; }, std::chrono::milliseconds(600));
    EXPECT_EQ(calls, 0);
}

TEST_F(HttpClientTest, BlockingFetchReturnsTheBodyAndNeverHangs) {
    server.route("/doc", {.body = "document"});
    server.route("/hang", {.hang = true});
    net::HttpClient client(server.url());
    auto response = client.fetch({.url = "/doc"});
    EXPECT_TRUE(response.hasData()) << response.error;
    EXPECT_EQ(response.body, "document");

    // /hang never answers; the 0.3 s timeout must end the blocking call, and its error must omit
    // the key.
    auto hung = client.fetch({.url = "/hang", .parameters = KeyedParameters, .timeout = 0.3});
    EXPECT_FALSE(hung.ok());
    EXPECT_EQ(hung.error.find("SECRET"), std::string::npos);

    // The same status rules as the asynchronous requests.
    EXPECT_EQ(client.fetch({.url = "/missing"}).status, 404);
    EXPECT_FALSE(client.fetch({.url = "/missing"}).ok());
}

} // namespace

namespace {

// A request with a body goes out as POST; the body holds a NUL, so its length of 9 is given
// explicitly, and the caller's User-Agent replaces the default.
TEST_F(NetTest, PostSendsItsBodyAndHeadersAndIsNeverCached) {
    TestServer server;
    server.route("/batch", {.body = "ok"});
    net::HttpClient client(server.url());
    auto response =
        getAndWait(client, {.url = "/batch",
                            .cachePolicy = net::CachePolicy::ReturnCacheDataElseLoad,
                            .headers = {{"Content-Type", "application/json"}, {"User-Agent", "Probe/1"}},
                            .body = std::string("{\"a\":1}\0z", 9)});
    // Both POSTs reach the server despite the first's cache policy, as the two logged requests
    // show.
    EXPECT_EQ(response.status, 200);
    auto second = getAndWait(client, {.url = "/batch", .body = std::string("again")});
    EXPECT_EQ(second.status, 200);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, std::string("{\"a\":1}\0z", 9)); // binary-safe, whole length
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].header("User-Agent"), "Probe/1");
    EXPECT_EQ(requests[1].body, "again");
}

// A CR LF inside a header value must fail before any request reaches the server, and a body sent
// to a file address must fail too.
TEST_F(NetTest, HeaderValuesCannotSmuggleFieldsAndPostsNeverReadFiles) {
    TestServer server;
    server.route("/x", {.body = "ok"});
    net::HttpClient client(server.url());
    auto smuggled = getAndWait(client, {.url = "/x", .headers = {{"X-A", "1\r\nX-B: 2"}}});
    EXPECT_FALSE(smuggled.error.empty());
    EXPECT_EQ(server.hits("/x"), 0u);
    auto file = getAndWait(client, {.url = "file:///etc/hostname", .body = std::string("x")});
    EXPECT_FALSE(file.error.empty());
}

} // namespace

/*
 * Tests KRSettingsDocument in two parts: reading the settings XML and fetching it over HTTP.
 * parse() finds the first element with a given name and passes it to a caller's reader; childText,
 * number and bounded are the value helpers such readers use. fetch() gets the document from the
 * WebHost setting's base path and calls its completion later on the run loop with a parsed result
 * or with none. Every failure is logged with its cause and without the document's text. Each
 * reader fetches on its own, and a destroyed reader's completion is never called.
 */
#include "radio/store/KRSettingsDocument.hpp"

#include "TestServer.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/Settings.hpp"

#include <chrono>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace {

// Reads a fixture file whole from the SETTINGS_FIXTURES folder; a file that cannot be opened gives
// an empty string.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(SETTINGS_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A reader of the kind the upload manager has: the element's "server" and "user".
platform::Dictionary readUpload(const pugi::xml_node& element) {
    platform::Dictionary result;
    // childText's optional lets the reader leave a key out when the child is missing, rather than
    // storing an empty text.
    if (auto server = KRSettingsDocument::childText(element, "server")) result["server"] = *server;
    if (auto user = KRSettingsDocument::childText(element, "user")) result["user"] = *user;
    return result;
}

// Binds parse() to the "upload" element and readUpload, so fetch tests and parse tests use the
// same reader.
KRSettingsDocument::Parser uploadParser() {
    return [](std::string_view bytes) { return KRSettingsDocument::parse(bytes, "upload", readUpload); };
}

TEST(KRSettingsDocumentParse, ReadsTheFirstElementOfItsNameAndIgnoresTheRest) {
    const auto result = uploadParser()(fixture("settings-full.xml"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->at("server").stringOr(), "ftp://127.0.0.1:2121");
    EXPECT_EQ(result->at("user").stringOr(), "listener");
    // Only two keys come back, so nothing beyond the first upload element's server and user
    // reaches the result.
    EXPECT_EQ(result->size(), 2u);
}

TEST(KRSettingsDocumentParse, MissingElementGivesEmptyDictionaryWithoutCallingTheReader) {
    bool called = false;
    const auto result =
        KRSettingsDocument::parse(fixture("settings-ads-only.xml"), "upload", [&](const pugi::xml_node&) {
            called = true;
            return platform::Dictionary{{"x", 1}};
        });
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->empty());
    EXPECT_FALSE(called);
}

TEST(KRSettingsDocumentParse, BytesThatAreNoXmlAreLoggedWithoutTheirText) {
    // The inputs are empty bytes, plain text, an unclosed document holding a password, and a
    // document with an embedded NUL. Each must fail and log an error, and no log may carry the
    // password text.
    for (const std::string& bytes :
         std::vector<std::string>{"", "not xml at all", "<settings><upload><password>leak-me</password>",
                                  std::string("<a>\0</a>", 8)}) {
        platform::LogCapture log;
        EXPECT_FALSE(uploadParser()(bytes)) << bytes;
        EXPECT_TRUE(log.contains("Error: ")) << bytes;
        EXPECT_FALSE(log.contains("leak-me"));
    }
}

TEST(KRSettingsDocumentParse, ChildTextTellsMissingFromEmpty) {
    pugi::xml_document document;
    // The empty TimeAfterAction gives "", the padded DFPAdType keeps its spaces, and the absent
    // TimeBeforeFirstAd gives nullopt.
    document.load_string("<ads><TimeAfterAction/><DFPAdType> Banner </DFPAdType></ads>");
    const auto ads = document.child("ads");
    EXPECT_EQ(KRSettingsDocument::childText(ads, "TimeAfterAction"), std::optional<std::string>(""));
    EXPECT_EQ(KRSettingsDocument::childText(ads, "DFPAdType"), std::optional<std::string>(" Banner "));
    EXPECT_EQ(KRSettingsDocument::childText(ads, "TimeBeforeFirstAd"), std::nullopt);
}

TEST(KRSettingsDocumentValues, NumbersReadAsTheDocumentWritesThem) {
    // The test main runs under a locale whose decimal sign is a comma: "1,5" must still read 1.
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"90.5", 90.5}, {"  120 seconds", 120},
        {"\t+7", 7},    {"-4", -4},
        {"1,5", 1},     {".25", 0.25},
        {"abc", 0},     {"", 0},
        {"- 3", 0},     {"0x10", 0},
        {"inf", 0},     {"nan", 0},
        {"1e-400", 0},  {"12e", 12},
        {"3e2", 300},
    };
    // Reading skips leading blanks and an optional sign, then stops at the first character that
    // cannot continue a decimal number. So "120 seconds" gives 120, "12e" gives 12, "3e2" gives
    // 300 and "1,5" gives 1. Hex, "inf", "nan", a sign set apart by a space, and underflow all
    // give 0.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(KRSettingsDocument::number(c.text), c.expected) << '"' << c.text << '"';
    // Overflow is not turned into 0: it keeps its sign as plus or minus HUGE_VAL.
    EXPECT_EQ(KRSettingsDocument::number("1e400"), HUGE_VAL);
    EXPECT_EQ(KRSettingsDocument::number("-1e400"), -HUGE_VAL);
}

TEST(KRSettingsDocumentValues, BoundedTakesTheNearestBoundAndSaysSo) {
    platform::LogCapture log;
    // Out-of-range values take the nearest bound and log name, value, range and the value used: 0
    // below 10..86400 becomes 10, and +inf above 0..3600 becomes 3600.
    EXPECT_EQ(KRSettingsDocument::bounded("AdIntervalBetween", 0, 10, 86400), 10);
    EXPECT_TRUE(log.contains("AdIntervalBetween 0 is outside 10..86400; using 10"));
    EXPECT_EQ(KRSettingsDocument::bounded("TimeAfterAction", HUGE_VAL, 0, 3600), 3600);
    // NaN lies on neither side, yet it is expected to come back as the lower bound and to be
    // logged as outside.
    EXPECT_EQ(KRSettingsDocument::bounded("TimeAfterAction", NAN, 0, 3600), 0);
    EXPECT_EQ(KRSettingsDocument::bounded("TimeAfterAction", 30, 0, 3600), 30);
    // Three of the four calls are logged; the in-range 30 passes silently.
    EXPECT_EQ(log.count("is outside"), 3u);
}

class KRSettingsDocumentFetch : public ::testing::Test {
protected:
    KRSettingsDocumentFetch() {
        // The web host points at the local server under /base/, so fetch asks for /base/ followed
        // by the document path. The destructor reloads the settings to undo this.
        platform::Settings::shared().set(platform::setting::WebHost, server.url("/base/"));
    }
    ~KRSettingsDocumentFetch() override { platform::Settings::shared().reload(); }

    static std::string path() { return "/base/" + std::string(KRSettingsDocument::Path); }

    // Fetches once and runs the loop until the completion has run. The bound is generous: the
    // oversized answer is 32 MiB through the loopback, which takes over 15 s on a loaded machine.
    std::optional<KRSettingsDocument::Result> fetchAndWait(KRSettingsDocument& document) {
        std::optional<KRSettingsDocument::Result> outcome;
        document.fetch(uploadParser(),
                       [&](KRSettingsDocument::Result result) { outcome = std::move(result); });
        // The completion must be deferred: if it ran before fetch() returned, callers would see
        // their result before they had finished setting up.
        EXPECT_FALSE(outcome) << "completion ran inside fetch()";
        loop->runUntil([&] { return outcome.has_value(); }, std::chrono::seconds(90));
        return outcome;
    }

    platform::ScopedManualRunLoop loop;
    testsupport::TestServer server;
};

TEST_F(KRSettingsDocumentFetch, Status200IsParsedAndNothingOfItLogged) {
    server.route(path(), {.body = fixture("settings-full.xml"), .contentType = "application/xml"});
    platform::LogCapture log;
    KRSettingsDocument document;
    const auto outcome = fetchAndWait(document);
    ASSERT_TRUE(outcome && *outcome);
    EXPECT_EQ((*outcome)->at("user").stringOr(), "listener");
    ASSERT_EQ(server.requests().size(), 1u);
    // The request goes out without a query string.
    EXPECT_EQ(server.requests()[0].query, "");
    EXPECT_FALSE(log.contains("fixture-secret"));
    EXPECT_FALSE(log.contains("listener"));
}

TEST_F(KRSettingsDocumentFetch, OtherStatusesGiveNoResult) {
    const struct {
        int status;
        bool logged;
    } cases[] = {{204, true}, {404, false}, {500, false}};
    for (const auto& c : cases) {
        server.route(path(), {.status = c.status, .body = fixture("settings-full.xml")});
        platform::LogCapture log;
        KRSettingsDocument document;
        const auto outcome = fetchAndWait(document);
        ASSERT_TRUE(outcome) << c.status;
        EXPECT_FALSE(*outcome) << c.status;
        EXPECT_EQ(log.contains("HTTP Code = " + std::to_string(c.status)), c.logged) << c.status;
    }
}

// Whatever keeps the document away, its readers go on without it: the cause is in the log.
TEST_F(KRSettingsDocumentFetch, EveryFailureIsLoggedWithItsCause) {
    const std::string document = fixture("settings-full.xml");
    const struct {
        testsupport::TestRoute route;
        const char* cause;
    } cases[] = {
        {{.status = 500, .body = document}, "500"},
        {{.body = document, .cutAfter = document.size() / 2}, "ransfer"},
        {{.body = std::string((32u << 20) + 1, ' '), .chunked = true}, "larger than"},
    };
    for (const auto& c : cases) {
        server.route(path(), c.route);
        platform::LogCapture log;
        KRSettingsDocument reader;
        const auto outcome = fetchAndWait(reader);
        ASSERT_TRUE(outcome) << c.cause;
        EXPECT_FALSE(*outcome) << c.cause;
        EXPECT_TRUE(log.contains("Settings document could not be read: ")) << log.text();
        EXPECT_TRUE(log.contains(c.cause)) << log.text();
    }
    // With the server stopped the connection itself fails, and that cause must also be logged with
    // the same prefix.
    server.stop();
    platform::LogCapture log;
    KRSettingsDocument reader;
    const auto outcome = fetchAndWait(reader);
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(*outcome);
    EXPECT_TRUE(log.contains("Settings document could not be read: ")) << log.text();
}

TEST_F(KRSettingsDocumentFetch, ReadersFetchSeparatelyAndADroppedReaderHearsNothing) {
    // The 0.2 s delay keeps all three answers pending while the third reader is destroyed. Three
    // requests show that no fetch is shared, and two completions show that the dropped reader's
    // callback is never called.
    server.route(path(), {.body = fixture("settings-full.xml"), .delay = 0.2});
    int completions = 0;
    KRSettingsDocument first, second;
    auto dropped = std::make_unique<KRSettingsDocument>();
    for (auto* document : {&first, &second, dropped.get()})
        document->fetch(uploadParser(), [&](KRSettingsDocument::Result) { ++completions; });
    loop->runUntil([&] { return server.requests().size() == 3; }, std::chrono::seconds(15));
    dropped.reset();
    loop->runUntil([&] { return completions == 2; }, std::chrono::seconds(15));
    loop->runUntilIdle();
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(server.hits(path()), 3u);
}

} // namespace

/*
 * Table-driven tests of KRPopupBridge's pure functions, with no run loop or shared state. They
 * cover adding platform and version to a page address and splitting a query string. They also
 * cover telling bridge-scheme commands from other addresses and deciding from frame, origins and
 * command whether a navigation may run one. Finally they check how a podcast id is placed into a
 * script call.
 */
#include "mainscreen/popup/KRPopupBridge.hpp"

#include <gtest/gtest.h>

namespace {

// Uses "?" or "&" as the address needs; a trailing "?" or "&" is not doubled, and a fragment stays
// last, after the new parameters.
TEST(PopupBridgeTest, ThePageAddressGainsPlatformAndVersionAsOneQuery) {
    const struct {
        std::string url, expected;
    } cases[] = {
        {"http://h/podcast", "http://h/podcast?platform=ios&appversion=2.1"},
        {"http://h/podcast?channel=p1", "http://h/podcast?channel=p1&platform=ios&appversion=2.1"},
        {"http://h/podcast?", "http://h/podcast?platform=ios&appversion=2.1"},
        {"http://h/p?a=1&", "http://h/p?a=1&platform=ios&appversion=2.1"},
        {"http://h/p?a=1#top", "http://h/p?a=1&platform=ios&appversion=2.1#top"},
        {"http://h/p#top", "http://h/p?platform=ios&appversion=2.1#top"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KRPopupBridge::pageAddress(c.url, "2.1"), c.expected) << c.url;
    // The version is percent-encoded, so a space becomes %20 and "&" becomes %26 instead of
    // starting a new parameter.
    EXPECT_EQ(KRPopupBridge::pageAddress("http://h/p", "1 beta&x"),
              "http://h/p?platform=ios&appversion=1%20beta%26x");
}

// A later duplicate key replaces the earlier one, and only the first "=" splits ("a=2=3" gives a =
// "2=3"). A piece without "=" is dropped, empty pieces are skipped, an empty key or value is kept,
// and escapes stay unescaped.
TEST(PopupBridgeTest, QueryStringsSplitAtAmpersandsAndKeepTheirEscapes) {
    using P = KRBridgeParameters;
    const struct {
        std::string query;
        P expected;
    } cases[] = {
        {"", P{}},
        {"a=1&b&a=2=3", P{{"a", "2=3"}}},
        {"url=http%3A%2F%2Fx&message=hei%20du", P{{"url", "http%3A%2F%2Fx"}, {"message", "hei%20du"}}},
        {"=v&k=", P{{"", "v"}, {"k", ""}}},
        {"&&x=1&", P{{"x", "1"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KRPopupBridge::parseQueryString(c.query), c.expected) << c.query;
}

// Only the bridge scheme makes a command: the host becomes the name and the query the parameters,
// still escaped. The same word as an http host or path is not a command.
TEST(PopupBridgeTest, OnlyBridgeAddressesAreCommands) {
    auto command = KRPopupBridge::parseCommand("rorurudade://playPodcast?podcastId=7&title=A%20B");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->name, "playPodcast");
    EXPECT_EQ(command->parameters, (KRBridgeParameters{{"podcastId", "7"}, {"title", "A%20B"}}));
    auto bare = KRPopupBridge::parseCommand("rorurudade://spinner");
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->parameters.empty());
    EXPECT_FALSE(KRPopupBridge::parseCommand("http://rorurudade/playPodcast"));
    EXPECT_FALSE(KRPopupBridge::parseCommand("about:blank"));
}

TEST(PopupBridgeTest, CommandsCountOnlyFromTheMainFrameItselfOnAPageOfATrustedOrigin) {
    // The web host, and a page the broadcaster names on its own server.
    const std::vector<std::string> trusted = {
        "http://127.0.0.1:8642/", "http://127.0.0.1:8700/pages/podcast.html?channel=1&platform=ios"};
    using F = ui::NavigationFrame;
    const struct {
        F frame;
        std::string page, referrer;
        std::vector<std::string> trusted;
        std::string why; // empty: taken
        bool redirect = false;
    } cases[] = {
        {F::Main, "http://127.0.0.1:8642/podcast?x=1", "", trusted, ""},
        {F::Main, "http://127.0.0.1:8700/pages/podcast.html?channel=1", "", trusted, ""},
        {F::Main, "http://127.0.0.1:8700/pages/episode/7.html", "", trusted, ""}, // a link on that server
        {F::Main, "HTTP://127.0.0.1:8642/a", "http://127.0.0.1:8700/", trusted, ""},
        {F::Main, "http://radio.example/a", "", {"http://Radio.example:80/", ""}, ""},
        {F::Main, "https://pages.example/p", "", {"", "https://pages.example:443/x"}, ""},
        {F::Inner, "http://127.0.0.1:8700/pages/podcast.html", "", trusted, "inner frame"},
        {F::Main, "http://127.0.0.1:8700/pages/podcast.html", "", trusted, "through a redirect", true},
        {F::NewWindow, "http://127.0.0.1:8642/podcast", "", trusted, "new window"},
        {F::Unknown, "http://127.0.0.1:8642/podcast", "", trusted, "unknown frame"},
        // The main frame went on to a third origin, or another port, scheme or host of the same machine.
        {F::Main, "http://127.0.0.1:8701/pages/podcast.html", "", trusted, "another origin"},
        {F::Main, "https://127.0.0.1:8700/pages/podcast.html", "", trusted, "another origin"},
        {F::Main, "http://localhost:8700/pages/podcast.html", "", trusted, "another origin"},
        {F::Main, "about:blank", "", trusted, "another origin"},
        {F::Main, "", "", trusted, "another origin"},
        {F::Main, "http://127.0.0.1:8700/p", "http://localhost:8642/", trusted, "document of another origin"},
        // Nothing loaded and no web host: nothing is trusted, not even a page without an origin.
        {F::Main, "http://127.0.0.1:8642/p", "", {"", ""}, "another origin"},
        {F::Main, "about:blank", "", {"about:blank"}, "another origin"},
    };
    // Every case sends the same command, so only frame, page, referrer, redirect flag and trusted
    // list decide.
    for (const auto& c : cases) {
        ui::NavigationRequest request{"rorurudade://stopStream", ui::NavigationType::Other, c.frame, c.page,
                                      c.referrer};
        request.redirect = c.redirect;
        auto why = KRPopupBridge::refusal(request, c.trusted);
        // A refusal is checked by the reason it contains, so its exact wording may change around
        // that phrase.
        if (c.why.empty()) {
            EXPECT_FALSE(why) << c.page << ": " << why.value_or("");
        } else {
            ASSERT_TRUE(why) << c.page;
            EXPECT_NE(why->find(c.why), std::string::npos) << c.page << ": " << *why;
        }
    }
}

// The page's own frame, sent where an inner frame the listener touched may have sent it: what only
// stops, hides or withdraws something runs; what plays, opens, shares or turns the screen does not.
TEST(PopupBridgeTest, AMainFrameNavigationAnInnerFrameMayHaveMadeRunsOnlyWhatCannotHarm) {
    const std::vector<std::string> trusted = {"http://127.0.0.1:8642/"};
    const struct {
        std::string command;
        bool runs;
    } cases[] = {
        {"pausePodcast", true},
        {"pauseStream", true},
        {"stopStream", true},
        {"spinner?show=true", true},
        {"spinner", true},
        {"playPodcast?podcastId=7", false},
        {"openExternalUrl?url=http%3A%2F%2Fx", false},
        {"openShareDialog?message=m", false},
        {"enableVideoRotation?enable=true", false},
        {"enableVideoRotation?enable=false", true},
        {"enableVideoRotation", true},
        {"enableVideoRotation?enable=TRUE", true}, // as the command reads it: not "true"
        {"somethingNew", false},
        {"StopStream", false}, // names are exact
    };
    for (const auto& c : cases) {
        ui::NavigationRequest request{"rorurudade://" + c.command, ui::NavigationType::Other,
                                      ui::NavigationFrame::MainOrInner, "http://127.0.0.1:8642/podcast", ""};
        auto why = KRPopupBridge::refusal(request, trusted);
        EXPECT_EQ(!why, c.runs) << c.command << ": " << why.value_or("");
        EXPECT_EQ(why.value_or(""), c.runs ? "" : "may have been sent by an inner frame") << c.command;
        // Still only on the broadcaster's pages.
        request.pageUrl = "http://127.0.0.1:8701/podcast";
        EXPECT_TRUE(KRPopupBridge::refusal(request, trusted)) << c.command;
    }
}

// The id is placed between double quotes with quotes and backslashes escaped and a newline written
// as \n, so an id holding a quote cannot end the string early; "</script>" passes unchanged, and
// an empty id gives "".
TEST(PopupBridgeTest, ThePodcastIdReachesThePageAsAStringLiteral) {
    EXPECT_EQ(KRPopupBridge::togglePodcastCall("42"), R"(zemu.togglePodcastButtonState("42"))");
    EXPECT_EQ(KRPopupBridge::togglePodcastCall(R"(1");alert("x)"),
              R"(zemu.togglePodcastButtonState("1\");alert(\"x"))");
    EXPECT_EQ(KRPopupBridge::togglePodcastCall("a\\b\n</script>"),
              R"(zemu.togglePodcastButtonState("a\\b\n</script>"))");
    EXPECT_EQ(KRPopupBridge::togglePodcastCall(""), R"(zemu.togglePodcastButtonState(""))");
}

} // namespace

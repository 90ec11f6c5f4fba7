#include "mainscreen/popup/KRPopupBridge.hpp"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(KRPopupBridge::pageAddress("http://h/p", "1 beta&x"),
              "http://h/p?platform=ios&appversion=1%20beta%26x");
}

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

TEST(PopupBridgeTest, CommandsCountOnlyFromTheMainFrameOfTheWebHostsOrigin) {
    const std::string host = "http://127.0.0.1:8642/";
    auto request = [](ui::NavigationFrame frame, std::string page, std::string referrer = {}) {
        return ui::NavigationRequest{"rorurudade://stopStream", ui::NavigationType::Other, frame,
                                     std::move(page), std::move(referrer)};
    };
    using F = ui::NavigationFrame;
    EXPECT_FALSE(KRPopupBridge::refusal(request(F::Main, "http://127.0.0.1:8642/podcast?x=1"), host));
    EXPECT_FALSE(
        KRPopupBridge::refusal(request(F::Main, "HTTP://127.0.0.1:8642/a", "http://127.0.0.1:8642/"), host));
    EXPECT_FALSE(
        KRPopupBridge::refusal(request(F::Main, "http://radio.example/a"), "http://Radio.example:80/"));
    const struct {
        ui::NavigationRequest request;
        std::string why;
    } refused[] = {
        {request(F::Inner, "http://127.0.0.1:8642/podcast"), "inner frame"},
        {request(F::NewWindow, "http://127.0.0.1:8642/podcast"), "new window"},
        {request(F::Unknown, "http://127.0.0.1:8642/podcast"), "unknown frame"},
        {request(F::Main, "http://127.0.0.1:8643/podcast"), "another origin"},
        {request(F::Main, "https://127.0.0.1:8642/podcast"), "another origin"},
        {request(F::Main, "about:blank"), "another origin"},
        {request(F::Main, ""), "another origin"},
        {request(F::Main, "http://127.0.0.1:8642/p", "http://localhost:8642/"), "document of another origin"},
    };
    for (const auto& c : refused) {
        auto why = KRPopupBridge::refusal(c.request, host);
        ASSERT_TRUE(why) << c.request.pageUrl;
        EXPECT_NE(why->find(c.why), std::string::npos) << *why;
    }
    EXPECT_TRUE(KRPopupBridge::refusal(request(F::Main, "http://127.0.0.1:8642/p"), ""));
}

TEST(PopupBridgeTest, ThePodcastIdReachesThePageAsAStringLiteral) {
    EXPECT_EQ(KRPopupBridge::togglePodcastCall("42"), R"(zemu.togglePodcastButtonState("42"))");
    EXPECT_EQ(KRPopupBridge::togglePodcastCall(R"(1");alert("x)"),
              R"(zemu.togglePodcastButtonState("1\");alert(\"x"))");
    EXPECT_EQ(KRPopupBridge::togglePodcastCall("a\\b\n</script>"),
              R"(zemu.togglePodcastButtonState("a\\b\n</script>"))");
    EXPECT_EQ(KRPopupBridge::togglePodcastCall(""), R"(zemu.togglePodcastButtonState(""))");
}

} // namespace

// The podcast panel hosting a browser against the demo broadcaster: sizes passed to the toolbar,
// channel changes, pages and the close request.

#include "podcasts/ui/KRToolbarPodcastView.hpp"

#include "PodcastBrowserFixture.hpp"
#include "ui/Format.hpp"
#include "ui/Screen.hpp"

namespace {

// Each panel reports its sizes into reported and counts close requests; the browser is taken from
// the panel so the shared helpers can drive it.
class KRToolbarPodcastViewTest : public PodcastBrowserFixture {
protected:
    std::shared_ptr<KRToolbarPodcastView> openPanel(std::int32_t channel) {
        auto panel = ui::make<KRToolbarPodcastView>(ui::Rect{0, 0, 320, 200});
        // The blocks are set before preparing, so the report made while preparing is recorded.
        panel->setSizeUpdated([this](float w, float h) { reported.emplace_back(w, h); });
        panel->setRequestCloseBlock([this] { ++closed; });
        panel->prepareForContext(contextFor(channel));
        browser = panel->podcastViewController();
        return panel;
    }
    static std::shared_ptr<KRInfoPanelContext> contextFor(std::int32_t channel) {
        auto context = std::make_shared<KRInfoPanelContext>();
        context->channelId = channel;
        return context;
    }
    std::vector<std::pair<float, float>> reported;
    int closed = 0;
};

TEST_F(KRToolbarPodcastViewTest, PreparingHostsASquareBrowserAndReportsItsSizes) {
    for (auto [screen, height] : {std::pair{ui::Size{320, 568}, 520.f}, {ui::Size{768, 1024}, 960.f}}) {
        ui::ScopedScreen scoped(screen);
        reported.clear();
        auto panel = openPanel(14);
        ASSERT_TRUE(browser);
        EXPECT_EQ(browser->view()->superview(), panel.get());
        // The panel frames the browser as a square of its own width, 320 by 320, even though the
        // panel itself is 200 tall.
        EXPECT_EQ(browser->view()->frame(), ui::Rect(0, 0, 320, 320));
        EXPECT_EQ(browser->stationId(), 14);
        // The browser's own first request comes before its blocks are set; the panel's report follows.
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0], std::make_pair(320.f, height));
        // The log line is matched as the code spells it.
        EXPECT_TRUE(log.contains("Podcats content size = {320, " + ui::formatNumber(height) + "}"));
        ASSERT_TRUE(waitFor([&] { return !browser->podcasts().empty(); }));
        panel->setPage(2);
        EXPECT_EQ(browser->page(), KRPodcastViewController::Page::Downloads);
        // With no downloads only the 80-point header is reported.
        EXPECT_EQ(reported.back(), std::make_pair(320.f, 80.f)); // no downloads: the empty text only
    }
    // Each prepare logs one section open, two over the two devices.
    EXPECT_EQ(log.count("--> AnalyticsEvent: podcastSectionOpen"), 2u);
}

// The toolbar resizes the panel to every size it reports: the browser keeps the height its page
// asked for, so the short page of no downloads stays where taps reach it, and the grid comes back.
TEST_F(KRToolbarPodcastViewTest, TheBrowserKeepsItsPagesHeightWhenTheToolbarResizesThePanel) {
    auto panel = ui::make<KRToolbarPodcastView>(ui::Rect{0, 0, 320, 200});
    std::weak_ptr<ui::View> weak = panel;
    // The callback holds the panel weakly so the panel does not keep itself alive through its own
    // block.
    panel->setSizeUpdated([weak](float w, float h) {
        if (auto shown = weak.lock()) shown->setFrame({0, 0, w, h});
    });
    panel->prepareForContext(contextFor(14));
    browser = panel->podcastViewController();
    ASSERT_TRUE(waitFor([&] { return !browser->podcasts().empty(); }));
    // Each page change resizes the panel through the callback, and the browser must end up at the
    // height its page asked for: 80, then 520, then 80 again.
    for (const auto& [page, height] : {std::pair{2, 80.0}, {0, 520.0}, {2, 80.0}}) {
        panel->setPage(page);
        EXPECT_EQ(browser->view()->frame(), ui::Rect(0, 0, 320, height)) << "page " << page;
    }
}

TEST_F(KRToolbarPodcastViewTest,
       AChannelChangeReturnsToTheProgrammesOfTheNewChannelAndTheSameChangesNothing) {
    auto panel = openPanel(14);
    ASSERT_TRUE(waitFor([&] { return !browser->podcasts().empty(); }));
    const std::string first = browser->podcasts().front()->title;
    panel->setPage(1);
    EXPECT_EQ(browser->page(), KRPodcastViewController::Page::Recent);

    // The same channel again leaves the page where it was.
    panel->updateWithContext(contextFor(14));
    EXPECT_EQ(browser->page(), KRPodcastViewController::Page::Recent);

    // A different channel returns to the programmes, resets the segment to 0, takes the new
    // station id and loads that station's grid.
    panel->updateWithContext(contextFor(21));
    EXPECT_EQ(browser->page(), KRPodcastViewController::Page::Programmes);
    EXPECT_EQ(must(browser->segmentControl()).selectedSegmentIndex(), 0);
    EXPECT_EQ(browser->stationId(), 21);
    ASSERT_TRUE(waitFor([&] { return browser->podcasts().front()->title != first; }));
    // In the demo, station 21's first programme is "Poptoppen", unlike station 14's.
    EXPECT_EQ(browser->podcasts().front()->title, "Poptoppen");
}

TEST_F(KRToolbarPodcastViewTest, PlaybackStartedInTheBrowserClosesTheToolbarAndThePanelIsNotKeptAlive) {
    auto panel = openPanel(14);
    ASSERT_TRUE(waitFor([&] { return !browser->podcasts().empty(); }));
    panel->setPage(1);
    ASSERT_TRUE(fadeAndWaitForList());
    browser->streamPodcast(browser->recentEpisodes().at(0));
    // Streaming from the browser calls the panel's close block exactly once.
    EXPECT_EQ(closed, 1);

    std::weak_ptr<KRToolbarPodcastView> weakPanel = panel;
    browser.reset();
    panel.reset();
    // Once both strong references are dropped the panel must be freed, so neither the browser nor
    // the blocks it holds keep it alive.
    EXPECT_TRUE(weakPanel.expired());
}

} // namespace

// The standalone podcast browser against the demo broadcaster: the recent episodes, far longer than
// the window, can be scrolled through, and an episode that plays shows in the bar at the bottom.

#include "PodcastScreenReview.hpp"

#include "../podcasts/ui/PodcastBrowserFixture.hpp"
#include "podcasts/ui/KRToolbarPodcastView.hpp"
#include "ui/Window.hpp"

namespace {

class PodcastScreenReviewTest : public PodcastBrowserFixture {};

TEST_F(PodcastScreenReviewTest, TheRecentListScrollsAndAnEpisodeThatPlaysShowsAtTheBottom) {
    auto window = ui::make<ui::Window>(ui::Rect(0, 0, 320, 568));
    PodcastScreenReview screen(*window, Station, 1);
    auto shown = screen.panel()->podcastViewController();
    ASSERT_TRUE(waitFor([&] { return !shown->podcasts().empty(); }));
    advance(1.0); // the page is chosen
    advance(KRPodcastViewController::FadeDuration);
    ASSERT_TRUE(
        waitFor([&] { return !shown->recentEpisodes().empty() && !must(shown->tableView()).isHidden(); }));
    EXPECT_TRUE(screen.nowPlaying()->isHidden()) << "nothing plays yet";

    const auto& scroller = *screen.scroller();
    const ui::Rect list = must(shown->tableView()).frame();
    EXPECT_GE(scroller.contentSize().height, list.maxY()) << "the last rows can be scrolled to";
    EXPECT_GT(scroller.contentSize().height, scroller.bounds().height());
    EXPECT_TRUE(scroller.isScrollEnabled());

    const auto episode = shown->recentEpisodes().at(2);
    shown->streamPodcast(episode);
    EXPECT_FALSE(screen.nowPlaying()->isHidden());
    EXPECT_EQ(screen.nowPlayingTitle()->text(), episode->title);
    EXPECT_LE(scroller.frame().maxY(), screen.nowPlaying()->frame().y()) << "the bar covers no row";
    EXPECT_EQ(screen.nowPlaying()->frame().maxY(), 568);
}

} // namespace

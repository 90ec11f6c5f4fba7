#pragma once
// A review screen: the toolbar's podcast panel for one station in a window of its own, on the page
// asked for, so that a person (or a screenshot) can use the podcast browser on its own. As in the
// toolbar, the panel takes the height it asks for and scrolls in the window; an episode or download
// that plays shows in a bar at the window's bottom (its title, the classic screen's podcast bar).
// Main thread only.

#include "ui/Label.hpp"
#include "ui/ScrollView.hpp"
#include "ui/View.hpp"

#include <cstdint>
#include <memory>

class KRPodcastPlayer;
class KRToolbarPodcastView;

class PodcastScreenReview {
public:
    // The now-playing bar: a title line over the podcast bar.
    static constexpr double TitleHeight = 24, BarHeight = 57;

    // Fills window with the panel for station; page 1 or 2 is chosen once the index has had
    // a moment to arrive.
    PodcastScreenReview(ui::View& window, std::int32_t station, int page);
    ~PodcastScreenReview();

    const std::shared_ptr<ui::ScrollView>& scroller() const { return scroller_; }
    const std::shared_ptr<KRToolbarPodcastView>& panel() const { return panel_; }
    // Hidden until something plays.
    const std::shared_ptr<ui::View>& nowPlaying() const { return nowPlaying_; }
    const std::shared_ptr<ui::Label>& nowPlayingTitle() const { return title_; }

private:
    void showNowPlaying();

    std::shared_ptr<ui::ScrollView> scroller_;
    std::shared_ptr<KRToolbarPodcastView> panel_;
    std::shared_ptr<ui::View> nowPlaying_;
    std::shared_ptr<ui::Label> title_;
    std::shared_ptr<KRPodcastPlayer> bar_;
};

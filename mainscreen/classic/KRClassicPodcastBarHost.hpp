#pragma once
// Where the classic screen keeps its podcast bar: just above the thumbnail strip, in room the
// content panel gives up at its bottom (once per podcast mode), with the closed toolbar moving up
// along. The bar it opens becomes the current stream. Main thread only.

#include "ui/View.hpp"

#include <memory>

class KRClassicToolbar;
class KRPodcastPlayer;

class KRClassicPodcastBarHost {
public:
    // The bar goes into framedView above timelinePanel; contentPanel shrinks from fullContentFrame
    // and the toolbar hears of each change of its height.
    KRClassicPodcastBarHost(ui::ViewPtr framedView, ui::ViewPtr timelinePanel, ui::ViewPtr contentPanel,
                            ui::Rect fullContentFrame, std::shared_ptr<KRClassicToolbar> toolbar);

    // A new bar, in place of the one shown if any.
    void open();
    // Takes the bar away and gives the content panel its full height back.
    void close();

    const std::shared_ptr<KRPodcastPlayer>& bar() const { return bar_; }

private:
    void removeBar();

    ui::ViewPtr framedView_;
    ui::ViewPtr timelinePanel_;
    ui::ViewPtr contentPanel_;
    ui::Rect fullContentFrame_;
    std::shared_ptr<KRClassicToolbar> toolbar_;
    std::shared_ptr<KRPodcastPlayer> bar_;
    bool shrunk_ = false;
};

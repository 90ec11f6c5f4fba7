/*
 * Puts the toolbar's podcast panel for one station over the whole window, resizing with it, and
 * turns it to the asked page later.
 */
#include "PodcastScreenReview.hpp"

#include "platform/RunLoop.hpp"
#include "podcasts/ui/KRToolbarPodcastView.hpp"

namespace {

// The page is chosen once the programme index has had a moment to arrive.
constexpr double kPageDelay = 1.0;

} // namespace

std::shared_ptr<ui::View> showPodcastScreen(host::Host& host, std::int32_t station, int page) {
    auto& window = *host.window();
    auto panel = ui::make<KRToolbarPodcastView>(window.bounds());
    panel->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    window.addSubview(panel);
    auto context = std::make_shared<KRInfoPanelContext>();
    context->channelId = station;
    panel->prepareForContext(context);
    if (page != 0) {
        // The delayed call holds the panel weakly: if it has gone before the delay ends, the page
        // is never set.
        std::weak_ptr<KRToolbarPodcastView> weak = panel;
        platform::RunLoop::main().after(kPageDelay, [weak, page] {
            if (auto shown = weak.lock()) shown->setPage(page);
        });
    }
    return panel;
}

// --podcast-screen: the podcast browser alone, for review.
#include "Mode.hpp"
#include "PodcastScreenReview.hpp"

namespace {

struct PodcastScreen : Mode {
    std::unique_ptr<PodcastScreenReview> review;
    // Closing destroys the review, whose destructor takes its views out of the window.
    void close() override { review.reset(); }
};

} // namespace

const ModeEntry PodcastScreenMode = {
    [](const ModeContext& context) { return context.options.podcastScreen.has_value(); },
    [](ModeContext& context) -> std::unique_ptr<Mode> {
        auto mode = std::make_unique<PodcastScreen>();
        // The podcastScreen value is cast to a 32-bit station id; podcastPage goes through as the
        // page, where 0 chooses none.
        mode->review = std::make_unique<PodcastScreenReview>(
            *context.host.window(), static_cast<std::int32_t>(*context.options.podcastScreen),
            context.options.podcastPage);
        context.host.show();
        return mode;
    }};

// --speak-up-screen: the Speak Up screen alone, opened on one panel, for review.
#include "Mode.hpp"
#include "SpeakUpScreenReview.hpp"

namespace {

struct SpeakUpScreen : Mode {
    std::unique_ptr<SpeakUpScreenReview> review;
    void close() override { review.reset(); }
};

} // namespace

const ModeEntry SpeakUpScreenMode = {
    [](const ModeContext& context) { return !context.options.speakUpScreen.empty(); },
    [](ModeContext& context) -> std::unique_ptr<Mode> {
        auto mode = std::make_unique<SpeakUpScreen>();
        mode->review = std::make_unique<SpeakUpScreenReview>(context.host, context.options.speakUpScreen,
                                                             context.options.channel);
        // start() runs before the host is shown, so the window appears already filled.
        mode->review->start();
        context.host.show();
        return mode;
    }};

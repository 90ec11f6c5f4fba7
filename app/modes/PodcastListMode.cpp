// --podcasts: a station's podcast programmes and recent episodes in lines; plays or downloads one.
#include "Mode.hpp"
#include "PodcastClient.hpp"

namespace {

struct PodcastList : Mode {
    std::shared_ptr<PodcastClient> podcasts;
    // Stopping reports whatever the podcast client's stop returns, unlike the other modes here,
    // which report true.
    bool stop() override { return podcasts->stop(); }
};

} // namespace

const ModeEntry PodcastListMode = {
    [](const ModeContext& context) { return context.options.podcasts.has_value(); },
    [](ModeContext& context) -> std::unique_ptr<Mode> {
        auto mode = std::make_unique<PodcastList>();
        // The client gets the podcasts station, the play and download choices and stdout. Only
        // this mode also hands its client context.finish.
        mode->podcasts =
            std::make_shared<PodcastClient>(*context.options.podcasts, context.options.playEpisode,
                                            context.options.downloadEpisode, stdout, context.finish);
        context.host.show();
        mode->podcasts->start();
        return mode;
    }};

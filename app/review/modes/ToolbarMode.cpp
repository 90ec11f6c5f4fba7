// --toolbar-tab: the toolbar alone, opened on one tab, for review.
#include "HeadlessClient.hpp"
#include "Mode.hpp"
#include "ToolbarClient.hpp"

namespace {

struct Toolbar : Mode {
    std::shared_ptr<HeadlessClient> client;
    std::shared_ptr<ToolbarClient> toolbar;
    // Only the client is stopped; the toolbar stays until close releases it.
    bool stop() override {
        client->stop();
        return true;
    }
    void close() override { toolbar.reset(); }
};

} // namespace

const ModeEntry ToolbarMode = {
    [](const ModeContext& context) { return context.options.toolbarTab.has_value(); },
    [](ModeContext& context) -> std::unique_ptr<Mode> {
        auto mode = std::make_unique<Toolbar>();
        mode->client = std::make_shared<HeadlessClient>(context.options.channel, stdout);
        // toolbarElement may be empty, in which case the toolbar shows the current programme
        // instead of a timeline item.
        mode->toolbar = std::make_shared<ToolbarClient>(
            context.host, mode->client, *context.options.toolbarTab, context.options.toolbarElement);
        // The toolbar is built and hooked to the client before the client starts.
        mode->toolbar->start();
        context.host.show();
        mode->client->start();
        return mode;
    }};

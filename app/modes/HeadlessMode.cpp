// Lines only: the channels, the stream's states, each new track and the channel's timeline.
#include "HeadlessClient.hpp"
#include "Mode.hpp"

namespace {

// Stopping passes the stop on to the client and reports true whatever the client does.
struct Headless : Mode {
    std::shared_ptr<HeadlessClient> client;
    bool stop() override {
        client->stop();
        return true;
    }
};

} // namespace

// The test accepts every context; the factory builds a client that writes to stdout for the
// options' channel, shows the host and only then starts the client.
const ModeEntry HeadlessMode = {[](const ModeContext&) { return true; },
                                [](ModeContext& context) -> std::unique_ptr<Mode> {
                                    auto mode = std::make_unique<Headless>();
                                    mode->client =
                                        std::make_shared<HeadlessClient>(context.options.channel, stdout);
                                    context.host.show();
                                    mode->client->start();
                                    return mode;
                                }};

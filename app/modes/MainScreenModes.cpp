// The main screens: they pick and play the channels; the lines only follow the stream.
#include "HeadlessClient.hpp"
#include "Mode.hpp"
#include "mainscreen/classic/KRViewController.hpp"
#include "mainscreen/drawer/KRUI3ViewController.hpp"

namespace {

// One mode type serves both screens: Screen is the view controller set as the window's root.
template <class Screen> struct MainScreen : Mode {
    std::shared_ptr<HeadlessClient> client;
    std::shared_ptr<Screen> screen;
    host::Host* host = nullptr;

    static std::unique_ptr<Mode> start(ModeContext& context) {
        auto mode = std::make_unique<MainScreen>();
        mode->host = &context.host;
        mode->client = std::make_shared<HeadlessClient>(context.options.channel, stdout);
        // The client only observes, rather than starting as in the headless mode, because the
        // screen does the picking and playing.
        mode->client->startObserving();
        mode->screen = std::make_shared<Screen>();
        context.host.window()->setRootViewController(mode->screen);
        context.host.show();
        return mode;
    }
    bool stop() override {
        client->stop();
        return true;
    }
    // Closing detaches the screen from the window before releasing this mode's share of it.
    void close() override {
        host->window()->setRootViewController(nullptr);
        screen.reset();
    }
};

} // namespace

// ClassicMode needs the "classic" screen option and a drawing context, while DrawerMode needs only
// drawsScreen; if both are tried in order, Classic must be tried first or it never wins.
const ModeEntry ClassicMode = {
    [](const ModeContext& context) { return context.options.screen == "classic" && context.drawsScreen; },
    &MainScreen<KRViewController>::start};

const ModeEntry DrawerMode = {[](const ModeContext& context) { return context.drawsScreen; },
                              &MainScreen<KRUI3ViewController>::start};

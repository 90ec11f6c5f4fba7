// skora-radio: lists the channels, plays one, and follows what is on air; in a window when a display
// is present, else headless. The same main() runs skora-radio-review, with its own table of modes.

#include "ClientOptions.hpp"
#include "Mode.hpp"
#include "SpeakUpSender.hpp"
#include "ViewProbe.hpp"
#include "Window.hpp"
#include "WindowTunables.hpp"
#include "host/HeadlessHost.hpp"
#include "host/MprisPlayer.hpp"
#include "media/Codecs.hpp"
#include "platform/Folders.hpp"
#include "platform/LargeBlocks.hpp"
#include "platform/LeakSuppressions.hpp"
#include "platform/Log.hpp"
#include "platform/NotificationCenter.hpp"
#include "platform/RunLoop.hpp"
#include "platform/Settings.hpp"
#include "playback/PlaybackStatus.hpp"
#include "playback/mpris/NowPlayingMpris.hpp"
#include "radio/app/AppInfo.hpp"
#include "radio/shell/KRAppDelegate.hpp"
#include "radio/shell/KRApplication.hpp"
#include "render/TestScreen.hpp"
#include "speakup/KRFtpManager.hpp"
#include "ui/AppEvents.hpp"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <glib-unix.h>
#include <string_view>

namespace {

// How often a screenshot asked for before the window shows looks again.
constexpr double ScreenshotRetry = 0.1;
// How often a screenshot that could not be saved is tried again (a few seconds in all).
constexpr int ScreenshotTries = 50;

// An interrupt ends a run without a window (sending a contribution).
gboolean quitOnSignal(gpointer) {
    platform::RunLoop::main().quit();
    return G_SOURCE_CONTINUE;
}

// An interrupt ends the app as closing its window does.
gboolean closeOnSignal(gpointer host) {
    static_cast<host::Host*>(host)->close();
    return G_SOURCE_CONTINUE;
}

std::unique_ptr<host::Host> makeHost(const ClientOptions& options) {
    ui::Size size = options.tablet ? host::TabletSize : host::PhoneSize;
    if (options.wantsWindow()) {
        if (auto opened = window::open(size, "Skora radio")) return opened;
        const char* display =
            std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : std::getenv("DISPLAY");
        platform::logf("window: the display %s did not open; the client runs without a window", display);
    }
    return std::make_unique<host::HeadlessHost>(size);
}

void applyOptions(const ClientOptions& options) {
    auto& settings = platform::Settings::shared();
    if (!options.host.empty()) {
        std::string host = options.host;
        if (host.back() != '/') host += '/';
        // One broadcaster serves every host the client talks to (the demo's does).
        for (auto key : {platform::setting::WebHost, platform::setting::ArtistHost, platform::setting::AdHost,
                         platform::setting::AnalyticsHost, platform::setting::AttributionHost})
            settings.set(key, host);
    }
    if (!options.audioOut.empty()) settings.set(platform::setting::AudioOut, options.audioOut);
    if (!options.appDir.empty()) settings.set(platform::setting::AppDir, options.appDir);
    std::string appDir = settings.get(platform::setting::AppDir);
    if (!appDir.empty()) platform::Folders::setRoot(appDir);
}

// Sends one contribution and ends with it; the upload's own time-outs bound the wait.
int sendSpeakUp(const ClientOptions& options) {
    platform::RunLoop& loop = platform::RunLoop::main();
    guint intSource = g_unix_signal_add(SIGINT, quitOnSignal, nullptr);
    guint termSource = g_unix_signal_add(SIGTERM, quitOnSignal, nullptr);
    int code = 1;
    {
        SpeakUpSender sender(options, stdout);
        if (sender.start()) {
            loop.run();
            code = sender.exitCode();
        }
    }
    g_source_remove(intSource);
    g_source_remove(termSource);
    return code;
}

} // namespace

int main(int argc, char** argv) {
    // Read by the C library as this program started; the processes it starts go without.
    if (const char* asked = std::getenv(TunablesVariable);
        asked && std::string_view(asked) == WindowMallocTunables)
        unsetenv(TunablesVariable);
    platform::mapLargeBlocksApart();
    ClientOptions options = ClientOptions::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
        std::fputs(ThisProgram.usage(), stdout);
        return 0;
    }
    if (options.error.empty() && options.asksForReview() != ThisProgram.review)
        options.error = ThisProgram.review ? "give --toolbar-tab, --speak-up-screen or --podcast-screen"
                                           : "--toolbar-tab, --speak-up-screen and --podcast-screen are "
                                             "skora-radio-review's";
    if (!options.error.empty()) {
        std::fprintf(stderr, "%s: %s\n%s", ThisProgram.name, options.error.c_str(), ThisProgram.usage());
        return 2;
    }
    if (!options.renderTest.empty()) return render::renderTestScreen(options.renderTest);
    std::signal(SIGPIPE, SIG_IGN);
    applyOptions(options);
    // Only the run that made them would remove them: a listener who quit after a failed send keeps
    // the recording or photo in the app's temporary folder until now.
    KRFtpManager::removeStaleFolders();
    if (!options.speakUp.empty()) return sendSpeakUp(options);
    // Where the sound is sent; whether a device opens is said when the player opens it (it then falls
    // back to the null sink with a line of its own): a trial stream here would cost the start a round
    // of sound-server work before anything plays.
    std::printf("skora-radio: broadcaster %s, audio to %s\n",
                platform::Settings::shared().get(platform::setting::WebHost).c_str(),
                platform::Settings::shared().get(platform::setting::AudioOut).c_str());
    std::fflush(stdout);

    platform::RunLoop& loop = platform::RunLoop::main();
    // The window writes the process's environment as it opens the display: before any thread of
    // ours starts, as one that reads the environment while it is written may read freed memory (the
    // codecs' libraries read it as they load).
    std::unique_ptr<host::Host> host = makeHost(options);
    // FFmpeg's libraries load on their own thread while the app starts and fetches its catalogue.
    media::startLoadingCodecs();
    // With a window the engine's own User-Agent is the one the app's requests name, asked when a
    // request first needs it (the first launch's attribution ping) of a process that ends with it.
    if (window::shows(*host)) appinfo::setWebUserAgentSource(window::askWebUserAgent);
    host->setTerminateHandler([&loop] { loop.quit(); });
    guint intSource = g_unix_signal_add(SIGINT, closeOnSignal, host.get());
    guint termSource = g_unix_signal_add(SIGTERM, closeOnSignal, host.get());
    if (options.duration) loop.after(*options.duration, [&host] { host->close(); });
    // A window shows a moment after it is asked to; the screenshot waits for it.
    int screenshotTries = 0;
    std::function<void()> screenshot = [&] {
        if (!host->isShowing()) {
            loop.after(ScreenshotRetry, screenshot);
            return;
        }
        // A window that has not drawn its first frame yet has nothing to save.
        if (!host->saveScreenshot(options.screenshot) && ++screenshotTries < ScreenshotTries)
            loop.after(ScreenshotRetry, screenshot);
    };
    if (!options.screenshot.empty()) loop.after(options.after, screenshot);

    // Space, the play key and the desktop's PlayPause reach the app as a toggle: the host turns
    // each into the play or the pause it means now, which every screen answers by its own rule.
    PlaybackStatus playbackStatus;
    ui::setRemoteTogglePlaying([&playbackStatus] { return playbackStatus.playing(); });
    // With a window the desktop's panels and media keys follow and control the player.
    std::unique_ptr<host::MprisPlayer> mpris;
    std::unique_ptr<NowPlayingMpris> nowPlayingOnDesktop;
    if (window::shows(*host)) {
        mpris = std::make_unique<host::MprisPlayer>();
        if (mpris->start()) nowPlayingOnDesktop = std::make_unique<NowPlayingMpris>(*mpris);
    }
    // Only window tests ask for it (an environment variable names its socket).
    std::unique_ptr<ViewProbe> probe;
    if (window::shows(*host)) probe = ViewProbe::startFromEnvironment(host->window());

    // The launch sequence runs before the host shows anything; the host then tells the app its life
    // (active, background, terminate) through the lifecycle notifications.
    KRApplication application;
    KRAppDelegate appDelegate;
    appDelegate.didFinishLaunchingWithOptions();

    int status = 0;
    ModeContext context{options, *host, window::shows(*host) || !options.screenshot.empty(),
                        [&host, &status](int code) {
                            status = code;
                            host->close();
                        }};
    const ModeEntry& entry =
        **std::ranges::find_if(ThisProgram.modes, [&](const ModeEntry* m) { return m->asked(context); });
    std::unique_ptr<Mode> mode = entry.start(context);
    loop.run();

    if (!mode->stop()) status = 1;
    g_source_remove(intSource);
    g_source_remove(termSource);
    probe.reset();
    nowPlayingOnDesktop.reset();
    mpris.reset();
    ui::setRemoteTogglePlaying({});
    mode->close();
    host.reset();
    std::printf("skora-radio: stopped\n");
    return status;
}

// skora-radio: the headless client. Lists the channels, plays one, and follows what is on air.

#include "ClientOptions.hpp"
#include "HeadlessClient.hpp"
#include "PodcastClient.hpp"
#include "SpeakUpSender.hpp"

#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/NotificationCenter.hpp"
#include "platform/RunLoop.hpp"
#include "platform/Settings.hpp"
#include "media/AudioSink.hpp"
#include "radio/shell/KRAppDelegate.hpp"
#include "radio/shell/KRApplication.hpp"
#include "render/TestScreen.hpp"
#include "ui/AppEvents.hpp"

#include <glib-unix.h>

#include <csignal>
#include <cstdio>

namespace {

gboolean quitOnSignal(gpointer) {
    platform::RunLoop::main().quit();
    return G_SOURCE_CONTINUE;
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

// Says up front where the sound goes; the player itself falls back to the null sink the same way.
bool soundDeviceOpens() {
    auto probe = media::makePulseSink("skora-radio");
    bool opened = probe->open(media::SinkFormat{});
    probe->close();
    return opened;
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
    ClientOptions options = ClientOptions::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
        std::fputs(ClientOptions::usage(), stdout);
        return 0;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "skora-radio: %s\n%s", options.error.c_str(), ClientOptions::usage());
        return 2;
    }
    if (!options.renderTest.empty()) return render::renderTestScreen(options.renderTest);

    std::signal(SIGPIPE, SIG_IGN);
    applyOptions(options);
    if (!options.speakUp.empty()) return sendSpeakUp(options);
    std::string audioOut = platform::Settings::shared().get(platform::setting::AudioOut);
    if (audioOut == "device" && !soundDeviceOpens()) audioOut = "null (no sound device could be opened)";
    std::printf("skora-radio: broadcaster %s, audio to %s\n",
                platform::Settings::shared().get(platform::setting::WebHost).c_str(), audioOut.c_str());
    std::fflush(stdout);

    platform::RunLoop& loop = platform::RunLoop::main();
    guint intSource = g_unix_signal_add(SIGINT, quitOnSignal, nullptr);
    guint termSource = g_unix_signal_add(SIGTERM, quitOnSignal, nullptr);
    if (options.duration) loop.after(*options.duration, [&loop] { loop.quit(); });

    KRApplication application;
    KRAppDelegate appDelegate;
    appDelegate.didFinishLaunchingWithOptions();
    auto& centre = platform::NotificationCenter::defaultCenter();
    // Headless, the app is active from start to exit.
    centre.post(std::string(ui::kDidBecomeActive), nullptr);

    int status = 0;
    std::shared_ptr<HeadlessClient> client;
    std::shared_ptr<PodcastClient> podcasts;
    if (options.podcasts) {
        podcasts =
            std::make_shared<PodcastClient>(*options.podcasts, options.playEpisode, options.downloadEpisode,
                                            stdout, [&loop, &status](int code) {
                                                status = code;
                                                loop.quit();
                                            });
        podcasts->start();
    } else {
        client = std::make_shared<HeadlessClient>(options.channel, stdout);
        client->start();
    }
    loop.run();

    centre.post(std::string(ui::kDidEnterBackground), nullptr);
    centre.post(std::string(ui::kWillTerminate), nullptr);
    if (client) client->stop();
    if (podcasts) podcasts->stop();
    g_source_remove(intSource);
    g_source_remove(termSource);
    std::printf("skora-radio: stopped\n");
    return status;
}

// skora-radio: the headless client. Lists the channels, plays one, and follows what is on air.

#include "ClientOptions.hpp"
#include "HeadlessClient.hpp"
#include "PodcastClient.hpp"

#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"
#include "platform/Settings.hpp"
#include "media/AudioSink.hpp"
#include "render/TestScreen.hpp"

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
        settings.set(platform::setting::WebHost, host);
        settings.set(platform::setting::ArtistHost, host);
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
    std::string audioOut = platform::Settings::shared().get(platform::setting::AudioOut);
    if (audioOut == "device" && !soundDeviceOpens()) audioOut = "null (no sound device could be opened)";
    std::printf("skora-radio: broadcaster %s, audio to %s\n",
                platform::Settings::shared().get(platform::setting::WebHost).c_str(), audioOut.c_str());
    std::fflush(stdout);

    platform::RunLoop& loop = platform::RunLoop::main();
    guint intSource = g_unix_signal_add(SIGINT, quitOnSignal, nullptr);
    guint termSource = g_unix_signal_add(SIGTERM, quitOnSignal, nullptr);
    if (options.duration) loop.after(*options.duration, [&loop] { loop.quit(); });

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

    if (client) client->stop();
    if (podcasts) podcasts->stop();
    g_source_remove(intSource);
    g_source_remove(termSource);
    std::printf("skora-radio: stopped\n");
    return status;
}

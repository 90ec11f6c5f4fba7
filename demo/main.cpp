// skora-demo-broadcaster: a local broadcaster on loopback for the client's demo and tests.

#include "demo/DemoOptions.hpp"
#include "demo/DemoServer.hpp"
#include "platform/LeakSuppressions.hpp"

#include <csignal>
#include <cstdio>
#include <pthread.h>

int main(int argc, char** argv) {
    // The program's own name is skipped. Help goes to stdout with exit 0, and an error goes to
    // stderr with the usage text and exit 2.
    auto options = demo::DemoOptions::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
        std::fputs(demo::DemoOptions::usage(), stdout);
        return 0;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "skora-demo-broadcaster: %s\n%s", options.error.c_str(),
                     demo::DemoOptions::usage());
        return 2;
    }
    // Every thread inherits the blocked signals; only the wait below takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // SIGINT and SIGTERM are blocked before the server starts any thread, so every thread inherits
    // the mask.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A listener that hangs up must not end the broadcaster.
    std::signal(SIGPIPE, SIG_IGN);

    demo::DemoServer server(options.config);
    if (!server.start(options.port)) {
        std::fprintf(stderr, "skora-demo-broadcaster: cannot listen on 127.0.0.1:%d%s\n", options.port,
                     options.config.pagesPort >= 0 ? " (or on the pages' port)" : "");
        return 1;
    }
    // Stdout carries only the base URL and is flushed at once, so a process reading the pipe
    // learns the address straight away. Status goes to stderr.
    std::printf("%s\n", server.baseUrl().c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "skora-demo-broadcaster: serving on %s (%.2f minutes per element); Ctrl-C stops\n",
                 server.baseUrl().c_str(), options.config.minutesPerElement);
    if (!server.pagesUrl().empty())
        std::fprintf(stderr, "skora-demo-broadcaster: popup pages on %s, a partner's site on %s\n",
                     server.pagesUrl().c_str(), server.partnerUrl().c_str());

    int received = 0;
    // Waits here until SIGINT or SIGTERM arrives, then prints the counters and stops the server.
    sigwait(&signals, &received);
    std::fprintf(stderr, "skora-demo-broadcaster: stopping (%s)\n", server.countersSummary().c_str());
    server.stop();
    return 0;
}

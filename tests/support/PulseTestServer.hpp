#pragma once
// A private PulseAudio server for one test suite: its own runtime and home folder, a socket that
// only this test knows (no network module is loaded), and a null sink named "capture_null" whose
// monitor is the default source, so that what a test plays into the sink is what a recorder hears.
//
//   static testsupport::PulseTestServer* pulse = new testsupport::PulseTestServer;
//   if (!pulse->running()) GTEST_SKIP() << pulse->failure();
//   options.server = pulse->server();

#include "TempFolder.hpp"

#include <atomic>
#include <string>
#include <sys/types.h>
#include <thread>

namespace testsupport {

class PulseTestServer {
public:
    // A loaded machine starts the daemon slowly; this only bounds a broken one.
    static constexpr int StartLimitSeconds = 20;
    static constexpr const char* SinkName = "capture_null";

    PulseTestServer();
    ~PulseTestServer();
    PulseTestServer(const PulseTestServer&) = delete;
    PulseTestServer& operator=(const PulseTestServer&) = delete;

    bool running() const { return pid_ > 0 && failure_.empty(); }
    // Why the server is not running (for the skip message).
    const std::string& failure() const { return failure_; }
    // "unix:<folder>/native"
    std::string server() const;

    // Plays a sine tone into the null sink on a thread of its own until stopTone().
    bool startTone(double hertz = 440);
    void stopTone();

    // What the null sink plays over the next seconds, heard on its monitor: the root mean square of
    // its 16-bit samples (0 when nothing plays), or a negative value when the server cannot be
    // recorded.
    double levelFor(double seconds);

    // Suspends or resumes the null sink, and with it its monitor (the default source): while
    // suspended, a recorder hears nothing at all, as from an input that stopped delivering. Stop
    // any tone first: its writes would wait for the sink.
    bool suspend(bool suspended);

private:
    TempFolder folder_;
    pid_t pid_ = -1;
    std::string failure_;
    std::thread tone_;
    std::atomic<bool> toneRunning_{false};
};

} // namespace testsupport

/*
 * Runs a pulseaudio daemon whose config, socket and log all live in a TempFolder, and talks to it
 * as an ordinary client. The constructor writes a startup script, spawns the daemon and polls its
 * socket until it accepts. startTone feeds a sine into the null sink from a thread, levelFor
 * records the sink's monitor and returns the RMS, and suspend asks the server to suspend or resume
 * that sink. The destructor stops the tone before it terminates the daemon.
 */
#include "PulseTestServer.hpp"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <numbers>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/simple.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testsupport {
namespace {

// Used as the readiness test: the daemon is ready once a connect to its socket path succeeds.
bool canConnect(const std::string& socketPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address and the length limit of one less than sun_path leave the path
    // NUL-terminated even if it is too long and gets truncated.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

} // namespace

PulseTestServer::PulseTestServer() {
    // The script loads the native protocol on a socket in the private folder with anonymous auth,
    // creates the null sink, and makes its monitor the default source.
    const std::string script = folder_.file("server.pa");
    std::ofstream(script) << "load-module module-native-protocol-unix auth-anonymous=1 socket="
                          << folder_.file("native") << "\n"
                          << "load-module module-null-sink sink_name=" << SinkName << "\n"
                          << "set-default-source " << SinkName << ".monitor\n";
    // The daemon reads and writes only under the private folder.
    std::vector<std::string> env = {"HOME=" + folder_.path(), "XDG_RUNTIME_DIR=" + folder_.path(),
                                    "XDG_CONFIG_HOME=" + folder_.path(), "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {
        "pulseaudio",        "--daemonize=no",    "--exit-idle-time=-1", "-n", "-F", script,
        "--use-pid-file=no", "--disable-shm=yes", "--log-target=stderr"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string logPath = folder_.file("server.log");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output is discarded and standard error goes to server.log, which the start-failure
    // message points to.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // posix_spawnp returns an error number rather than setting errno, which is why strerror takes
    // spawned.
    const int spawned = posix_spawnp(&pid_, "pulseaudio", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        pid_ = -1;
        failure_ = std::string("pulseaudio cannot start: ") + std::strerror(spawned);
        return;
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(StartLimitSeconds);
    while (!canConnect(folder_.file("native"))) {
        int status = 0;
        // A child that exited before opening its socket is reaped here; pid_ is cleared so the
        // destructor does not signal a pid that may have been reused.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            failure_ = "pulseaudio exited at start (see " + logPath + ")";
            return;
        }
        // On a timeout pid_ stays set, so the destructor still kills the daemon, and running() is
        // false because failure_ is set.
        if (std::chrono::steady_clock::now() > limit) {
            failure_ = "pulseaudio did not open its socket in time";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

PulseTestServer::~PulseTestServer() {
    // The tone thread must end first, because it writes to a stream on the server that is about to
    // be killed.
    stopTone();
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    // Retries when a signal interrupts the wait, so the daemon is reaped before its folder is
    // removed.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

std::string PulseTestServer::server() const {
    return "unix:" + folder_.file("native");
}

bool PulseTestServer::startTone(double hertz) {
    // Only one tone at a time: any earlier tone thread is stopped and joined first.
    stopTone();
    pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, 48000, 1};
    int code = 0;
    pa_simple* out = pa_simple_new(server().c_str(), "test tone", PA_STREAM_PLAYBACK, SinkName, "tone", &spec,
                                   nullptr, nullptr, &code);
    // Returns false when no playback stream can be opened (for example, the server is down), and
    // then no thread is started.
    if (!out) return false;
    toneRunning_ = true;
    // The thread owns out and frees it when its loop ends.
    tone_ = std::thread([this, out, hertz] {
        // 480 float samples at 48000 Hz mono make 10 ms.
        std::vector<float> piece(480); // 10 ms
        long n = 0;
        while (toneRunning_) {
            for (auto& s : piece)
                s = 0.5f * float(std::sin(2 * std::numbers::pi * hertz * double(n++) / 48000));
            int error = 0;
            // A blocking write that paces the loop at playback speed; a write error ends the tone.
            if (pa_simple_write(out, piece.data(), piece.size() * sizeof(float), &error) < 0) break;
        }
        pa_simple_free(out);
    });
    return true;
}

double PulseTestServer::levelFor(double seconds) {
    constexpr std::uint32_t Rate = 44100;
    pa_sample_spec spec{PA_SAMPLE_S16LE, Rate, 1};
    int code = 0;
    const std::string monitor = std::string(SinkName) + ".monitor";
    pa_simple* in = pa_simple_new(server().c_str(), "test ear", PA_STREAM_RECORD, monitor.c_str(), "ear",
                                  &spec, nullptr, nullptr, &code);
    if (!in) return -1;
    // The buffer fixes how long the recording runs: 0.5 seconds gives 22050 samples, and
    // pa_simple_read blocks until all of them have arrived.
    std::vector<std::int16_t> samples(static_cast<size_t>(seconds * Rate));
    int error = 0;
    const bool read = pa_simple_read(in, samples.data(), samples.size() * sizeof(std::int16_t), &error) == 0;
    pa_simple_free(in);
    if (!read) return -1;
    double sum = 0;
    for (auto sample : samples)
        sum += double(sample) * sample;
    // Root mean square: samples {3, -4} give sqrt((9 + 16) / 2), about 3.54; a zero-length request
    // gives 0 rather than dividing by zero.
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

bool PulseTestServer::suspend(bool suspended) {
    // A private mainloop and context drive the asynchronous introspection call synchronously
    // within this method.
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "test suspend");
    bool ok = false;
    // NOAUTOSPAWN makes a failed connection fail, instead of starting some other server.
    if (pa_context_connect(context, server().c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        pa_context_state_t state = PA_CONTEXT_UNCONNECTED;
        // Iterates until the context is ready or reaches a failed or terminated state.
        while ((state = pa_context_get_state(context)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state))
            pa_mainloop_iterate(loop, 1, nullptr);
        if (state == PA_CONTEXT_READY) {
            int done = -1;
            pa_operation* op = pa_context_suspend_sink_by_name(
                context, SinkName, suspended ? 1 : 0,
                [](pa_context*, int success, void* user) { *static_cast<int*>(user) = success; }, &done);
            // The loop ends on a reply or when the operation stops running; without a reply done
            // stays -1 and the result is false.
            while (op && done < 0 && pa_operation_get_state(op) == PA_OPERATION_RUNNING)
                pa_mainloop_iterate(loop, 1, nullptr);
            if (op) pa_operation_unref(op);
            ok = done > 0;
        }
        pa_context_disconnect(context);
    }
    pa_context_unref(context);
    pa_mainloop_free(loop);
    return ok;
}

void PulseTestServer::stopTone() {
    // The thread checks the flag once per 10 ms piece, so the join waits at most for one pending
    // write.
    toneRunning_ = false;
    if (tone_.joinable()) tone_.join();
}

} // namespace testsupport

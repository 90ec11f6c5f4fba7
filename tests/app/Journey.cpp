/*
 * Drives the client program through a test journey on a private X display and session bus. The
 * constructor starts the display, the bus, an optional window manager and audio server, a demo
 * broadcaster and then the client, setting environment variables only for the launch and restoring
 * them afterwards. Tests then act on the window by its title (taps, drags, keys, text) and grab
 * its pixels into numbered screenshots. They also query the client's view probe over a Unix
 * socket, measure the audio file it writes through Ear, and call the player over D-Bus. The
 * destructor closes the window, ends the window manager and keeps the screenshot folder, with the
 * client log, only when the test failed or keeping was asked for.
 */
#include "Journey.hpp"

#include "platform/Folders.hpp"
#include "platform/UserDefaults.hpp"

#include <algorithm>
#include <array>
#include <cairo.h>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace windowtest {

namespace {

// Start-up on a loaded machine: the first station, its stream and its first timeline.
constexpr double StationSeconds = 30, TimelineSeconds = 30;
// gdbus answers at once; this bounds a bus that hangs.
constexpr int BusSeconds = 10;

// Screenshots go under the folder named in the environment, else under the build's configured
// default.
std::string shotsRoot() {
    if (const char* dir = std::getenv("SKORA_JOURNEY_SHOTS")) return dir;
    return JOURNEY_SHOTS_DIR;
}

// Any non-empty value other than "0" keeps the shots, so "1" or "yes" keep them, while "" and "0"
// do not.
bool keepShots() {
    const char* keep = std::getenv("SKORA_KEEP_JOURNEY_SHOTS");
    return keep && *keep && std::strcmp(keep, "0") != 0;
}

// The shots folder is named after the running test as Suite.Name; outside a test there is no
// current info and the name falls back to "journey".
std::string testName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : "journey";
}

// Refuses a grab whose size is not width times height, so a grab of a missing or resized window is
// not written; a 768x1024 tablet window must give exactly 786432 words. Cairo wraps a writable
// copy of the pixels, with a stride of four bytes per pixel.
bool writePng(const std::vector<std::uint32_t>& pixels, int width, int height, const std::string& path) {
    if (pixels.size() != size_t(width) * size_t(height)) return false;
    std::vector<std::uint32_t> copy = pixels; // 0xRRGGBB is cairo's RGB24 word
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(copy.data()), CAIRO_FORMAT_RGB24, width, height, width * 4);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// Returns the command's whole output, or an empty string when popen fails or the command exits
// non-zero, so callers can treat empty as failure.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        if (pclose(pipe) != 0) out.clear();
    }
    return out;
}

// Calls a method on the player's MPRIS object; timeout bounds a hanging bus, stderr is dropped,
// and a failed call yields an empty string through run. The arguments are pasted into the shell
// line unquoted.
std::string gdbusPlayer(const std::string& method, const std::string& arguments) {
    return run(
        "timeout " + std::to_string(BusSeconds) +
        " gdbus call --session --dest org.mpris.MediaPlayer2.skora --object-path /org/mpris/MediaPlayer2"
        " --method " +
        method + " " + arguments + " 2>/dev/null");
}

// The review screens (the toolbar, Speak Up or the podcast browser alone) are the review program's.
bool reviewRun(const std::vector<std::string>& args) {
    // The review program is chosen when any extra argument names one of these three screens,
    // wherever it stands in the list.
    return std::ranges::any_of(args, [](const std::string& arg) {
        return arg == "--toolbar-tab" || arg == "--speak-up-screen" || arg == "--podcast-screen";
    });
}

} // namespace

// Remembers how far the output file has grown, so levelSinceMark measures only audio written after
// this call; a missing file records zero, which levelSinceMark treats as the start of the data.
void Ear::mark() {
    std::error_code error;
    mark_ = size_t(std::filesystem::file_size(path_, error));
    if (error) mark_ = 0;
}

// Root mean square of the 16-bit little-endian samples after the mark, skipping the 44-byte WAV
// header. A mark before the header or past the file's end restarts from the header.
double Ear::levelSinceMark(size_t* samples) const {
    std::string bytes = platform::readFile(path_).value_or("");
    const size_t header = 44;
    size_t from = bytes.size() >= mark_ && mark_ >= header ? mark_ : header;
    // Keeps whole samples: the start is moved back to an even distance from the header, so a mark
    // at 101 becomes 100.
    from -= (from - header) % 2;
    const size_t count = bytes.size() > from ? (bytes.size() - from) / 2 : 0;
    if (samples) *samples = count;
    double sum = 0;
    for (size_t i = 0; i < count; ++i) {
        // Low byte first; the casts through unsigned types keep a byte above 0x7f from
        // sign-extending before the two bytes are joined.
        auto sample = std::int16_t(std::uint16_t(std::uint8_t(bytes[from + 2 * i])) |
                                   std::uint16_t(std::uint8_t(bytes[from + 2 * i + 1]) << 8));
        sum += double(sample) * sample;
    }
    return count ? std::sqrt(sum / double(count)) : 0;
}

Journey::Journey(JourneyOptions options) {
    // A tablet run uses a portrait 768x1024 window; otherwise the default size stays.
    if (options.tablet) width_ = 768, height_ = 1024;
    display_ = std::make_unique<testsupport::PrivateDisplay>();
    // Each missing piece of infrastructure records why in skip_ and returns before anything later
    // is built, leaving started_ false.
    if (!display_->ok()) {
        skip_ = "no X server could start: " + display_->error();
        return;
    }
    bus_ = std::make_unique<testsupport::PrivateSessionBus>();
    if (!bus_->ok()) {
        skip_ = "no session bus could start: " + bus_->error();
        return;
    }
    if (options.desktop && !startWindowManager()) {
        skip_ = "no window manager (openbox) could start";
        return;
    }
    if (options.pulse) {
        pulse_ = std::make_unique<testsupport::PulseTestServer>();
        if (!pulse_->running()) {
            skip_ = "no PulseAudio server could start: " + pulse_->failure();
            return;
        }
        // The audio server's address reaches the client only by inheritance at launch; it is
        // removed again once the client has started.
        setenv("PULSE_SERVER", pulse_->server().c_str(), 1);
    }
    folder_ = std::make_unique<testsupport::TempFolder>();
    shots_ = shotsRoot() + "/" + testName() + options.shotsSuffix;
    std::error_code ignored;
    // Shots from an earlier run of the same test are cleared, so the numbered steps start fresh.
    std::filesystem::remove_all(shots_, ignored);
    std::filesystem::create_directories(shots_, ignored);
    server_ = std::make_unique<demo::DemoServer>(options.demo);
    // Port 0 lets the broadcaster take any free port; the port is remembered so that
    // startBroadcaster can come back on the same address.
    if (!server_->start(0)) {
        ADD_FAILURE() << "the demo broadcaster did not start";
        return;
    }
    port_ = server_->port();
    readyLine_ = options.readyLine;
    demoConfig_ = options.demo;
    // The broadcaster is stopped after its URL has been taken, so the client starts against an
    // address that does not answer.
    if (options.broadcasterDown) server_->stop();
    // Writes the defaults file the client will find in its app folder, with the flag already set;
    // it must exist before the client is launched.
    if (options.laterLaunch) {
        const std::string config = folder_->file("app") + "/Config";
        std::filesystem::create_directories(config, ignored);
        platform::UserDefaults defaults(config + "/defaults.json");
        defaults.setBool("leadmill_installed", true);
        defaults.synchronize();
    }
    probePath_ = folder_->file("probe.socket");
    logPath_ = folder_->file("client.log");
    ear_ = Ear(folder_->file("out.wav"));
    setenv("SKORA_VIEW_PROBE", probePath_.c_str(), 1);
    const std::string runtime = folder_->file("runtime");
    // The old value is copied before any change, so it can be restored after the launch even
    // though getenv's pointer may not survive setenv.
    const char* runtimeBefore = std::getenv("XDG_RUNTIME_DIR");
    const std::optional<std::string> keptRuntime =
        runtimeBefore ? std::optional<std::string>(runtimeBefore) : std::nullopt;
    if (options.desktop) {
        std::filesystem::create_directories(runtime, ignored);
        // With a desktop, the client gets a private runtime folder that only its owner may use.
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, ignored);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
    const std::string keptOptions = sanitizerOptions ? sanitizerOptions : "";
    // Appends detect_leaks=0 to any options already set, joined by a colon, so "halt_on_error=1"
    // becomes "halt_on_error=1:detect_leaks=0".
    if (!options.leakCheck)
        setenv("ASAN_OPTIONS",
               (keptOptions.empty() ? "" : keptOptions + ":").append("detect_leaks=0").c_str(), 1);
    std::vector<std::string> args{"--host",    server_->baseUrl(), "--audio-out",
                                  ear_.path(), "--app-dir",        folder_->file("app")};
    if (options.tablet) args.emplace_back("--tablet");
    args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());
    // The client is launched here, while the variables set above are in place; every one of them
    // is undone just below.
    client_ = std::make_unique<ClientProcess>(
        args, logPath_, reviewRun(options.extraArgs) ? SKORA_RADIO_REVIEW : SKORA_RADIO);
    unsetenv("SKORA_VIEW_PROBE");
    if (options.desktop) {
        if (keptRuntime)
            setenv("XDG_RUNTIME_DIR", keptRuntime->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    if (options.pulse) unsetenv("PULSE_SERVER");
    // The sanitizer options are restored only when they were changed, either to the saved text or
    // by removing the variable.
    if (!options.leakCheck) {
        if (sanitizerOptions)
            setenv("ASAN_OPTIONS", keptOptions.c_str(), 1);
        else
            unsetenv("ASAN_OPTIONS");
    }

    // With the broadcaster down, no station can play. Start-up therefore counts as done once the
    // window has its full size and the probe answers, and a failure reports the last size seen,
    // the probe's state and whether the display answers.
    if (options.broadcasterDown) {
        WindowPoint size{0, 0};
        bool probed = false;
        started_ = waitUntil(
            [&] {
                size = windowSizeNamed(display_->name(), title_);
                probed = !viewTree().empty();
                return size == WindowPoint{width_, height_} && probed;
            },
            TimelineSeconds);
        if (!started_)
            ADD_FAILURE() << "the window never showed at " << width_ << "x" << height_ << " (last seen "
                          << size.first << "x" << size.second << ", the probe "
                          << (probed ? "answered" : "silent") << ", the display "
                          << (displayAnswers(display_->name()) ? "answers" : "does not answer") << ")\n"
                          << log();
        return;
    }
    // The client must log a station and then a playing stream, each within its own 30 seconds.
    if (!client_->waitForLine("station: ", StationSeconds) ||
        !client_->waitForLine("stream: Playing", StationSeconds)) {
        ADD_FAILURE() << "the first station never played\n" << transcript(*client_);
        return;
    }
    // The first timeline shows once the loading indicator has gone: the window then holds pictures,
    // and the probe answers.
    const bool shown = waitUntil(
        [&] {
            auto size = windowSizeNamed(display_->name(), title_);
            return size == WindowPoint{width_, height_} && logHas(options.readyLine) && !viewTree().empty();
        },
        TimelineSeconds);
    if (!shown) {
        ADD_FAILURE() << "the window never showed the first timeline at " << width_ << "x" << height_;
        return;
    }
    started_ = true;
}

// Stopping first frees the port; the new broadcaster uses the same demo configuration, so the
// client's address stays valid.
bool Journey::startBroadcaster() {
    // A broadcaster of its own, as after a restart, at the address the client knows.
    server_->stop();
    server_ = std::make_unique<demo::DemoServer>(demoConfig_);
    if (!server_->start(port_)) {
        ADD_FAILURE() << "the demo broadcaster did not start again on port " << port_;
        return false;
    }
    return true;
}

// The same start-up signs as the constructor, without the window check: a station line, a playing
// stream, then the ready line in the log.
bool Journey::waitForFirstStation() {
    return client_->waitForLine("station: ", StationSeconds) &&
           client_->waitForLine("stream: Playing", StationSeconds) &&
           waitUntil([&] { return logHas(readyLine_); }, TimelineSeconds);
}

void Journey::stopBroadcaster() {
    server_->stop();
}

Journey::~Journey() {
    // The window is closed here unless expectCleanClose already closed it; the client then gets 15
    // seconds to exit, and the window manager is signalled and reaped.
    if (client_ && !closed_) closeWindowNamed(display_->name(), title_), client_->wait(15);
    if (windowManager_ > 0) {
        ::kill(windowManager_, SIGTERM);
        ::waitpid(windowManager_, nullptr, 0);
    }
    // shots_ is empty only when the constructor returned before naming it, so there is nothing to
    // keep or remove.
    if (shots_.empty()) return;
    const bool failed = ::testing::Test::HasFailure();
    std::error_code ignored;
    if (failed || keepShots()) {
        if (!logPath_.empty()) std::filesystem::copy_file(logPath_, shots_ + "/client.log", ignored);
        std::printf("journey screenshots%s kept in %s\n", failed ? " of the failed test" : "",
                    shots_.c_str());
    } else {
        std::filesystem::remove_all(shots_, ignored);
    }
}

const std::string& Journey::displayName() const {
    return display_->name();
}

void Journey::tap(int x, int y) {
    EXPECT_TRUE(clickWindowNamed(display_->name(), title_, x, y)) << "no window to tap";
}

void Journey::backButton(int x, int y) {
    EXPECT_TRUE(clickWindowNamed(display_->name(), title_, x, y, 8)) << "no window for the back button";
}

void Journey::drag(WindowPoint from, WindowPoint to, int steps) {
    EXPECT_TRUE(dragWindowNamed(display_->name(), title_, from, to, steps)) << "no window to drag on";
}

void Journey::key(const std::string& keysym) {
    EXPECT_TRUE(keyWindowNamed(display_->name(), title_, keysym)) << "no window for the key " << keysym;
}

void Journey::type(const std::string& text) {
    EXPECT_TRUE(typeWindowNamed(display_->name(), title_, text)) << "no window to type into";
}

// Only a reported size that is positive on both sides counts as shown.
bool Journey::windowShown(const std::string& title) {
    const auto size = windowSizeNamed(display_->name(), title);
    return size.first > 0 && size.second > 0;
}

void Journey::keyIn(const std::string& title, const std::string& keysym) {
    EXPECT_TRUE(keyWindowNamed(display_->name(), title, keysym))
        << "no window " << title << " for " << keysym;
}

void Journey::typeIn(const std::string& title, const std::string& text) {
    EXPECT_TRUE(typeWindowNamed(display_->name(), title, text)) << "no window " << title << " to type into";
}

std::vector<std::uint32_t> Journey::pixels() {
    return grabWindowNamed(display_->name(), title_);
}

// Saves the grab as NN-name.png, using a step counter shared with saveFrames so the files sort in
// the order taken. A failed save is an expectation failure, but the grab is returned either way.
std::vector<std::uint32_t> Journey::step(const std::string& name) {
    std::vector<std::uint32_t> shot = pixels();
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%02d-", ++steps_);
    const std::string path = shots_ + "/" + prefix + name + ".png";
    EXPECT_TRUE(writePng(shot, width_, height_, path))
        << "step " << name << ": the window could not be saved";
    return shot;
}

// Grabs the window repeatedly for up to seconds, keeping the first grab and each one that differs
// from the last kept frame. With untilSettled, it stops early once nothing has changed for 300 ms
// and the last frame differs from the first in more than a fiftieth of the pixels, which is over
// 15728 pixels for a tablet window.
std::vector<std::vector<std::uint32_t>> Journey::watch(const std::string& name, double seconds,
                                                       bool untilSettled) {
    using Clock = std::chrono::steady_clock;
    // A grab takes a few milliseconds, less than a frame: only grabs unlike the one before are kept,
    // up to a bound in bytes (a tablet's window is 3 MiB).
    constexpr size_t MaxBytes = size_t(128) << 20;
    std::vector<std::vector<std::uint32_t>> frames;
    std::vector<std::uint32_t> first = pixels();
    frames.push_back(first);
    size_t bytes = first.size() * sizeof(std::uint32_t);
    const auto start = Clock::now();
    auto changed = start;
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
        std::vector<std::uint32_t> grab = pixels();
        if (grab != frames.back()) {
            changed = Clock::now();
            if (bytes < MaxBytes) {
                bytes += grab.size() * sizeof(std::uint32_t);
                frames.push_back(std::move(grab));
            }
            // A changed picture is grabbed again at once, without the pause below.
            continue;
        }
        // Settled: moved by a fiftieth of the window or more (not only a button's highlight), then
        // still for longer than several frames.
        if (untilSettled && Clock::now() - changed > std::chrono::milliseconds(300) &&
            differingPixels(first, frames.back()) > first.size() / 50)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    // Frames are written only when shots are kept; expectFrameBetween and Motion save them on
    // failure otherwise.
    if (keepShots()) saveFrames(name, frames);
    return frames;
}

// Each frame takes its own step number plus its index. After step 4, the frames of "open" become
// 05-open-00, 06-open-01, 07-open-02 and so on; write failures are ignored.
void Journey::saveFrames(const std::string& name, const std::vector<std::vector<std::uint32_t>>& frames) {
    for (size_t i = 0; i < frames.size(); ++i) {
        char prefix[16], index[32];
        std::snprintf(prefix, sizeof prefix, "%02d-", ++steps_);
        std::snprintf(index, sizeof index, "-%02zu", i);
        writePng(frames[i], width_, height_, shots_ + "/" + prefix + name + index + ".png");
    }
}

// Saves the frames only when the check fails and watch has not already saved them.
void Journey::expectFrameBetween(const std::string& name, const std::vector<std::uint32_t>& from,
                                 const std::vector<std::vector<std::uint32_t>>& frames,
                                 const std::vector<std::uint32_t>& to) {
    const bool between = hasFrameBetween(from, frames, to);
    EXPECT_TRUE(between) << name << ": of " << frames.size()
                         << " frames grabbed during the motion, none lay between its ends";
    if (!between && !keepShots()) saveFrames(name, frames);
}

// A frame lies between the ends when it differs from each end in more than a tenth of the pixels
// the ends differ by. If from and to differ in 5000 pixels, the frame must differ from both in
// over 500; below 10 differing pixels, any difference at all counts.
bool Journey::hasFrameBetween(const std::vector<std::uint32_t>& from,
                              const std::vector<std::vector<std::uint32_t>>& frames,
                              const std::vector<std::uint32_t>& to) {
    const size_t change = differingPixels(from, to);
    for (const auto& frame : frames)
        if (differingPixels(from, frame) > change / 10 && differingPixels(to, frame) > change / 10)
            return true;
    return false;
}

// Counts runs of a repeated motion. Once a run has shown a frame between its ends, later runs are
// only counted; until then, the latest run's frames are kept so that expectSeen can save them.
void Motion::ran(const std::vector<std::uint32_t>& from,
                 const std::vector<std::vector<std::uint32_t>>& frames,
                 const std::vector<std::uint32_t>& to) {
    ++runs_;
    if (seen_) return;
    seen_ = Journey::hasFrameBetween(from, frames, to);
    lastFrames_ = seen_ ? std::vector<std::vector<std::uint32_t>>{} : frames;
}

void Motion::expectSeen() {
    EXPECT_TRUE(seen_) << name_ << ": in " << runs_
                       << " runs of the motion no frame grabbed lay between its ends";
    if (!seen_ && !lastFrames_.empty() && !keepShots()) journey_.saveFrames(name_, lastFrames_);
}

// Sends one request line and collects the reply until a read returns 0 or fails, or until five
// seconds pass. Each poll waits at most 200 ms so the deadline is checked. A failed socket,
// connect or write gives an empty answer, which callers read as a silent probe.
std::string Journey::probe(const std::string& request) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zero-filled and at most one byte fewer than the field is copied, so the path
    // stays terminated; a longer path is cut short.
    std::strncpy(address.sun_path, probePath_.c_str(), sizeof address.sun_path - 1);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string line = request + "\n";
        if (write(fd, line.data(), line.size()) == ssize_t(line.size())) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            char buffer[4096];
            while (std::chrono::steady_clock::now() < end) {
                pollfd p{fd, POLLIN, 0};
                if (poll(&p, 1, 200) <= 0) continue;
                ssize_t n = read(fd, buffer, sizeof buffer);
                if (n <= 0) break;
                answer.append(buffer, size_t(n));
            }
        }
    }
    close(fd);
    return answer;
}

std::string Journey::viewsAt(int x, int y) {
    return probe("at " + std::to_string(x) + " " + std::to_string(y));
}

std::string Journey::viewTree() {
    return probe("tree");
}

// Waits by asking the client for a line it is not expected to print, so its output keeps being
// read during the pause instead of a plain sleep.
void Journey::pause(double seconds) {
    client_->waitForLine("no such line", seconds);
}

// A condition that is already true returns at once. After each pause the condition is checked
// again, so a last check follows the pause that crosses the deadline.
bool Journey::waitUntil(const std::function<bool()>& done, double seconds, double every) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        pause(every);
    }
}

// A new station needs both a larger second value and a different name than before, so the same
// station reported again does not count. The wait then continues until that station plays.
bool Journey::waitForNewStationPlaying(const std::pair<std::string, size_t>& before, double seconds) {
    const bool changed = waitUntil(
        [&] {
            auto now = lastStation(client());
            return now.second > before.second && now.first != before.first;
        },
        seconds);
    return changed && waitForPlayingAfter(client(), lastStation(client()).first);
}

// Hearing needs more than 44100 samples after the mark with a root mean square above 300 on the
// 16-bit scale.
bool Journey::hears(double seconds) {
    ear_.mark();
    pause(seconds);
    size_t samples = 0;
    const double level = ear_.levelSinceMark(&samples);
    return samples > 44100 && level > 300;
}

// Silence here means that no samples at all were written after the mark, not merely a low level.
bool Journey::silentFor(double seconds) {
    ear_.mark();
    pause(seconds);
    size_t samples = 0;
    ear_.levelSinceMark(&samples);
    return samples == 0;
}

std::string Journey::log() const {
    return platform::readFile(logPath_).value_or("");
}

bool Journey::logHas(const std::string& text) const {
    return log().find(text) != std::string::npos;
}

std::string Journey::mprisProperty(const std::string& property) {
    return gdbusPlayer("org.freedesktop.DBus.Properties.Get", "org.mpris.MediaPlayer2.Player " + property);
}

// Success is judged by non-empty output, because run clears the output of a command that fails or
// times out.
bool Journey::mprisCall(const std::string& method) {
    return !gdbusPlayer("org.mpris.MediaPlayer2.Player." + method, "").empty();
}

// One player name per line; blank lines are dropped, and a failure or timeout gives an empty list.
std::vector<std::string> Journey::desktopPlayers() {
    std::vector<std::string> players;
    std::istringstream lines(run("timeout " + std::to_string(BusSeconds) + " playerctl -l 2>/dev/null"));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) players.push_back(line);
    return players;
}

bool Journey::desktopKey(const std::string& command) {
    return std::system(
               ("timeout " + std::to_string(BusSeconds) + " playerctl " + command + " >/dev/null 2>&1")
                   .c_str()) == 0;
}

// Starts the window manager with stdout and stderr sent to /dev/null, then waits up to ten seconds
// (100 tries of 100 ms) for it to run on the private display. A failed spawn sets the pid to -1 so
// the destructor leaves it alone; one that starts but never runs keeps its pid and is still
// signalled there.
bool Journey::startWindowManager() {
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("openbox"), nullptr};
    const bool spawned = posix_spawnp(&windowManager_, "openbox", &quiet, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&quiet);
    if (!spawned) {
        windowManager_ = -1;
        return false;
    }
    // No client yet, whose output a wait would read meanwhile.
    for (int tries = 0; tries < 100; ++tries) {
        if (windowManagerRuns(display_->name())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

size_t Journey::requestsTo(const std::string& prefix) const {
    size_t count = 0;
    for (const auto& request : server_->requests())
        count += request.path.rfind(prefix, 0) == 0;
    return count;
}

// An early return from the first assertion leaves closed_ false, so the destructor tries the close
// again. Otherwise the client must exit with 0 within 15 seconds, and its last line must be the
// stopped line; the transcript is attached to every check after the trace.
void Journey::expectCleanClose() {
    ASSERT_TRUE(closeWindowNamed(display_->name(), title_));
    closed_ = true;
    EXPECT_EQ(client_->wait(15), 0);
    SCOPED_TRACE(transcript(*client_));
    ASSERT_FALSE(client_->lines.empty());
    EXPECT_EQ(client_->lines.back(), "skora-radio: stopped");
}

// Keeps the lines whose text after the first ") ", with leading spaces removed, is the class name
// alone or the name followed by a space. "(0,0,10,10) Button ok" matches Button but not Butt.
std::vector<std::string> linesOfClass(const std::string& answer, const std::string& name) {
    std::vector<std::string> found;
    std::istringstream lines(answer);
    for (std::string line; std::getline(lines, line);) {
        const size_t space = line.find(") ");
        if (space == std::string::npos) continue;
        std::string rest = line.substr(space + 2);
        rest.erase(0, rest.find_first_not_of(' '));
        if (rest.rfind(name + " ", 0) == 0 || rest == name) found.push_back(line);
    }
    return found;
}

// Reads "(x,y,w,h)" at the very start of the line and ignores anything after the closing
// parenthesis. Spaces inside are rejected, since from_chars skips none, so "(10,20,30,40) Label"
// parses but "( 10,20,30,40)" does not.
std::optional<std::array<double, 4>> frameOf(const std::string& line) {
    // Read without the locale: the suite may run where a comma is the decimal mark.
    std::array<double, 4> values{};
    const char* at = line.c_str();
    const char* end = at + line.size();
    if (at == end || *at != '(') return std::nullopt;
    ++at;
    for (size_t i = 0; i < 4; ++i) {
        auto [next, error] = std::from_chars(at, end, values[i]);
        if (error != std::errc() || next == end || *next != (i < 3 ? ',' : ')')) return std::nullopt;
        at = next + 1;
    }
    return values;
}

std::optional<WindowPoint> centreOf(const std::string& line) {
    const auto f = frameOf(line);
    if (!f) return std::nullopt;
    // The centre is truncated toward zero: the frame (10,20,30,40) gives (25,40).
    return WindowPoint{int((*f)[0] + (*f)[2] / 2), int((*f)[1] + (*f)[3] / 2)};
}

// Keeps the lines that contain every part, in any order; an empty list of parts keeps every line.
std::vector<std::string> linesWith(const std::string& answer, const std::vector<std::string>& parts) {
    std::vector<std::string> found;
    std::istringstream lines(answer);
    for (std::string line; std::getline(lines, line);) {
        bool all = true;
        for (const auto& part : parts)
            all = all && line.find(part) != std::string::npos;
        if (all) found.push_back(line);
    }
    return found;
}

} // namespace windowtest

#pragma once
// A listener's journey through the real client: skora-radio against the demo broadcaster, in an X
// server, on a session bus and (when asked) with a PulseAudio server of the test's own, driven only
// by pointer and keys through XTest. Each step's window is saved as a PNG; the folder is removed
// when the test passes and kept, with the client's log, when it fails (the path is printed). Set
// SKORA_KEEP_JOURNEY_SHOTS=1 to keep it always (to look at every step).
//
// What the listener sees is read from the window's pixels and, through the client's view probe
// (a Unix socket in the journey's temporary folder, see app/ViewProbe.hpp), from the views under a
// point; what the listener hears from the WAV file the client writes (and a page's own sound from
// the private sound server's sink); the desktop's view of the player from MPRIS on the private bus.
// Every wait is bounded.

#include "MappedLibraries.hpp"
#include "PrivateDisplay.hpp"
#include "PrivateSessionBus.hpp"
#include "PulseTestServer.hpp"
#include "TempFolder.hpp"
#include "WindowClient.hpp"
#include "XWindows.hpp"
#include "demo/DemoServer.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace windowtest {

struct JourneyOptions {
    bool tablet = false;
    // A private PulseAudio server whose default source hears a tone (for recording). The client's
    // pages play into its sink, where PulseTestServer::levelFor hears them apart from the radio.
    bool pulse = false;
    demo::DemoConfig demo{};
    std::vector<std::string> extraArgs{};
    // The log line after which the first timeline is shown (each screen logs its own).
    std::string readyLine = "--->Timeline update finished";
    // Added to the test's name for the folder of pictures, when a test runs several journeys.
    std::string shotsSuffix{};
    // A launch after the first: the attribution service answered an earlier one, so no ping goes.
    bool laterLaunch = false;
    // The client starts while the broadcaster is down (its address answers nothing); the journey
    // starts once the window shows, and startBroadcaster() brings the broadcaster up.
    bool broadcasterDown = false;
    // Sanitizer builds check the client for leaks at exit. GTK's file chooser loads libraries that
    // keep blocks for the life of the process without a pointer the checker can find (the cloud
    // providers' list, the chooser's file list), all allocated inside GLib, where the checker's fast
    // unwinding stops and no suppression can name them. A journey through the chooser turns the check
    // off for its client; every other journey keeps it, and memory errors are caught regardless.
    bool leakCheck = true;
    // A desktop session: a window manager (openbox) runs in the X server before the client starts
    // (it frames the window and carries out the client's requests, full screen among them), and the
    // client has a runtime folder (XDG_RUNTIME_DIR), through which the web engine's page processes
    // reach the session bus.
    bool desktop = false;
};

// The samples that the client appended to its WAV file since a mark.
class Ear {
public:
    explicit Ear(std::string path)
        : path_(std::move(path)) {}
    void mark();
    // Root mean square of the 16-bit samples written since the mark (0 when none were); samples
    // gets their number. A file that the client opened afresh since the mark counts from its start.
    double levelSinceMark(size_t* samples = nullptr) const;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    size_t mark_ = 0;
};

class Journey {
public:
    explicit Journey(JourneyOptions options = {});
    ~Journey();
    Journey(const Journey&) = delete;
    Journey& operator=(const Journey&) = delete;

    // Empty when everything started and the first channel plays with its timeline shown; else why
    // not (display, bus or sound server missing: the caller skips; anything else: it fails).
    const std::string& skipReason() const { return skip_; }
    bool started() const { return started_; }

    ClientProcess& client() { return *client_; }
    demo::DemoServer& server() { return *server_; }
    const std::string& title() const { return title_; }
    const std::string& displayName() const;
    int width() const { return width_; }
    int height() const { return height_; }
    Ear& ear() { return ear_; }
    testsupport::PulseTestServer* pulse() { return pulse_.get(); }
    const std::string& folder() const { return folder_->path(); }

    // Input, in window points (the window shows one pixel per point).
    void tap(int x, int y);
    // The mouse's back button (button 8) pressed and released at x, y.
    void backButton(int x, int y);
    void drag(WindowPoint from, WindowPoint to, int steps = 12);
    void key(const std::string& keysym);
    void type(const std::string& text);

    // Another top-level window of the client (a file chooser), by its title: whether it is shown,
    // and keys and text for it.
    bool windowShown(const std::string& title);
    void keyIn(const std::string& title, const std::string& keysym);
    void typeIn(const std::string& title, const std::string& text);

    // Saves the window as the next step's picture and returns its pixels.
    std::vector<std::uint32_t> step(const std::string& name);
    // The window's pixels now, without saving.
    std::vector<std::uint32_t> pixels();
    // What the listener sees of a motion: the window grabbed again and again from now until the
    // picture has moved and settled (no change for 0.3 s), or only until seconds have passed (at
    // most those); each picture once, as it changes. With every step's picture kept, they are
    // saved as steps name-00, name-01, ...
    std::vector<std::vector<std::uint32_t>> watch(const std::string& name, double seconds = 3,
                                                  bool untilSettled = true);
    // Expects a grab of a motion that lies between its ends: far from both (by more than a tenth
    // of the pixels the ends differ by), not a frame that differs only by a few pixels of text. On
    // failure every grab is saved as a step.
    void expectFrameBetween(const std::string& name, const std::vector<std::uint32_t>& from,
                            const std::vector<std::vector<std::uint32_t>>& frames,
                            const std::vector<std::uint32_t>& to);
    // Whether one of the grabs lies between the ends (as expectFrameBetween asks).
    static bool hasFrameBetween(const std::vector<std::uint32_t>& from,
                                const std::vector<std::vector<std::uint32_t>>& frames,
                                const std::vector<std::uint32_t>& to);
    // The views a tap at x, y reaches, one per line, the one it lands on first.
    std::string viewsAt(int x, int y);
    // The whole view tree.
    std::string viewTree();

    // Reads the client's output for seconds (its lines keep coming; time passes for the client).
    void pause(double seconds);
    // Polls until done or seconds have passed (reading the client's output meanwhile).
    bool waitUntil(const std::function<bool()>& done, double seconds, double every = 0.2);
    // Waits for a pick to name another station than before (windowtest::lastStation) and for that
    // station to play.
    bool waitForNewStationPlaying(const std::pair<std::string, size_t>& before, double seconds);
    // Whether the client's WAV file grows by more than half a second of sound over seconds (its
    // player plays), or does not grow at all (nothing plays).
    bool hears(double seconds);
    bool silentFor(double seconds);
    // Whether a line of the client's log (standard error) holds text.
    bool logHas(const std::string& text) const;
    std::string log() const;

    // The player as the desktop sees it: a property of org.mpris.MediaPlayer2.Player as gdbus prints
    // it, or a method of that interface called; empty / false when the bus does not answer.
    std::string mprisProperty(const std::string& property);
    bool mprisCall(const std::string& method);
    // The desktop's media players as its media keys see them (playerctl -l, the one they drive
    // first), and a key of theirs pressed (playerctl play-pause, ...: the first player's).
    std::vector<std::string> desktopPlayers();
    bool desktopKey(const std::string& command);

    // Requests the demo saw whose path starts with prefix.
    size_t requestsTo(const std::string& prefix) const;

    // The broadcaster comes up (again) at its address.
    bool startBroadcaster();
    // After a start with the broadcaster down: the first station plays and its timeline shows.
    bool waitForFirstStation();
    // The broadcaster goes down: every connection ends, live streams included.
    void stopBroadcaster();

    // Closing the window ends the client cleanly ("skora-radio: stopped", exit 0).
    void expectCleanClose();

private:
    friend class Motion;
    std::string probe(const std::string& request);
    void saveFrames(const std::string& name, const std::vector<std::vector<std::uint32_t>>& frames);
    bool startWindowManager();

    std::string skip_;
    bool started_ = false;
    std::string title_ = "Skora radio";
    int width_ = 320, height_ = 568;
    std::unique_ptr<testsupport::PrivateDisplay> display_;
    std::unique_ptr<testsupport::PrivateSessionBus> bus_;
    pid_t windowManager_ = -1;
    std::unique_ptr<testsupport::PulseTestServer> pulse_;
    std::unique_ptr<demo::DemoServer> server_;
    std::unique_ptr<testsupport::TempFolder> folder_;
    std::unique_ptr<ClientProcess> client_;
    std::string shots_;
    std::string probePath_;
    std::string logPath_;
    int steps_ = 0;
    bool closed_ = false;
    int port_ = 0;
    std::string readyLine_;
    demo::DemoConfig demoConfig_;
    Ear ear_{""};
};

// A short motion that a journey watches on each of its runs. On a busy machine the client may draw
// none of its middle frames in one run (the motion keeps to its time, and the first frame after the
// input may come late), but not in every run: the motion is seen when one run shows it.
class Motion {
public:
    Motion(Journey& journey, std::string name)
        : journey_(journey)
        , name_(std::move(name)) {}
    // One run: the window before it, the grabs of it (Journey::watch) and the window after it.
    void ran(const std::vector<std::uint32_t>& from, const std::vector<std::vector<std::uint32_t>>& frames,
             const std::vector<std::uint32_t>& to);
    // Expects a run that showed a frame between its ends; otherwise the last run's grabs are saved.
    void expectSeen();

private:
    Journey& journey_;
    std::string name_;
    size_t runs_ = 0;
    bool seen_ = false;
    std::vector<std::vector<std::uint32_t>> lastFrames_;
};

// The lines of a probe answer whose view class is name (the word after the window frame).
std::vector<std::string> linesOfClass(const std::string& answer, const std::string& name);
// The lines of a probe answer that hold every one of parts.
std::vector<std::string> linesWith(const std::string& answer, const std::vector<std::string>& parts);
// The window frame that starts a probe answer's line: x, y, width, height.
std::optional<std::array<double, 4>> frameOf(const std::string& line);
// The middle of the window frame that starts a probe answer's line.
std::optional<WindowPoint> centreOf(const std::string& line);

} // namespace windowtest

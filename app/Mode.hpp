#pragma once
// One way a run of skora-radio goes: the drawer screen, the classic screen, the headless client, a
// podcast listing; or of skora-radio-review: one of the review screens. main() starts the first mode
// of its program's table that the options ask for, once the host exists, then runs the main loop.
// Main thread only.

#include "ClientOptions.hpp"
#include "host/Host.hpp"

#include <functional>
#include <memory>
#include <span>

struct ModeContext {
    const ClientOptions& options;
    host::Host& host;
    // The run shows a screen: in a window, or headless for a screenshot.
    bool drawsScreen = false;
    // Ends the run with this exit status.
    std::function<void(int status)> finish;
};

class Mode {
public:
    virtual ~Mode() = default;
    // After the loop, before the desktop's links go: the stream thread is joined here, before
    // anything it reports to goes away. Returns false when the run failed.
    virtual bool stop() { return true; }
    // Before the host goes: the screens leave the window.
    virtual void close() {}
};

struct ModeEntry {
    bool (*asked)(const ModeContext& context);
    std::unique_ptr<Mode> (*start)(ModeContext& context);
};

// The listener's modes, each in app/modes/.
extern const ModeEntry PodcastListMode; // --podcasts: lines, with a play or a download
extern const ModeEntry ClassicMode;     // --screen classic
extern const ModeEntry DrawerMode;      // a window or a screenshot
extern const ModeEntry HeadlessMode;    // lines only
// The review screens, each in app/review/modes/: skora-radio-review's only.
extern const ModeEntry SpeakUpScreenMode; // --speak-up-screen
extern const ModeEntry PodcastScreenMode; // --podcast-screen
extern const ModeEntry ToolbarMode;       // --toolbar-tab

// The program that runs main(): skora-radio and skora-radio-window are the listener's
// (app/ListenerProgram.cpp); skora-radio-review shows the review screens (app/review/), which the
// listener's program does not carry.
struct Program {
    const char* name;
    const char* (*usage)();
    // Takes the review options and needs one of them; the listener's program refuses them.
    bool review;
    // The first mode that the options ask for runs; the last must ask for nothing.
    std::span<const ModeEntry* const> modes;
};
extern const Program ThisProgram;

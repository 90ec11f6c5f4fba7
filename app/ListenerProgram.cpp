// The listener's program: skora-radio, and skora-radio-window, to which it hands a run with a window.
#include "ClientOptions.hpp"
#include "Mode.hpp"

namespace {

constexpr const ModeEntry* Modes[] = {&PodcastListMode, &ClassicMode, &DrawerMode, &HeadlessMode};

} // namespace

const Program ThisProgram = {"skora-radio", &ClientOptions::usage, false, Modes};

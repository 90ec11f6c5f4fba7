// skora-radio-review: the toolbar, the Speak Up screen or the podcast browser alone, for a person to
// look at and use; in a window when a display is present, else headless (for a screenshot).
#include "ClientOptions.hpp"
#include "Mode.hpp"

namespace {

constexpr const ModeEntry* Modes[] = {&SpeakUpScreenMode, &PodcastScreenMode, &ToolbarMode};

} // namespace

const Program ThisProgram = {"skora-radio-review", &ClientOptions::reviewUsage, true, Modes};

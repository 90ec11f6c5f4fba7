#pragma once
// The play and pause rule that audio-clip and commercial rows share. A tap on a row that is playing
// pauses it; a tap on a row whose address the on-demand player already holds resumes it; any other
// tap plays the address afresh, and the row then follows the player's pauses, resumes and stops until
// other content starts (which stops it first).
//
// Main thread only.

#include "platform/Value.hpp"
#include "ui/View.hpp"

#include <functional>
#include <optional>
#include <string>

class KRClipPlayback {
public:
    // Refused: the player would not take the address (none, or a scheme it does not play); the row
    // stays at rest rather than show "playing" for silence.
    enum class Outcome { Paused, Resumed, Started, Refused };
    // stopped: true when paused or stopped, false when resumed.
    using Follow = std::function<void(bool stopped)>;

    // Whether "Opening link: %s" is logged on every tap or only when the address is played afresh.
    enum class Log { Always, WhenStarting };

    static Outcome tap(bool playingHere, const std::string& url, platform::Dictionary context, Follow follow,
                       Log log);
    // The duration as the rows show it: the text before the first "." ("125.4" -> "125"); a number
    // is written out first. nullopt without a duration.
    static std::optional<std::string> durationText(const platform::Value& entry);

    // Height of the duration line under a row's button (also on tablets).
    static constexpr double DurationHeight = 20;
    // The duration under a row's button, centred on it; a text wider than the button ("00:01:12") widens
    // the line rather than being cut, kept inside the section's width.
    static void addDurationLabel(ui::View& section, const platform::Value& entry, const ui::Rect& button,
                                 double sectionWidth);
};

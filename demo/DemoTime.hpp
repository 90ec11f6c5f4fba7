#pragma once
// Times as the broadcaster writes and reads them: GMT texts "yyyy-MM-dd HH:mm:ss +0000", and a clock
// that tests can replace so that the on-air documents advance without waiting.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace demo {

// Seconds since the Unix epoch.
using Clock = std::function<double()>;
Clock systemClock();

std::string formatGmt(double seconds);
// Reads "yyyy-MM-dd HH:mm:ss" with an optional zone ("+0000", "-0130", "GMT", "UTC") or the ISO
// form "yyyy-MM-ddTHH:mm:ssZ" (fraction allowed). Years 1970..9999; anything else gives nothing.
std::optional<double> parseTime(std::string_view text);

} // namespace demo

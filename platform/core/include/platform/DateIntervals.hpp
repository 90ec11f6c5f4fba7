#pragma once
// The age of something (a post) in its greatest units, written in English by ICU's measure
// formatting: whole months of 30 days, then days, then hours, and minutes only when there is no
// whole hour; units that come to 0 are left out, so "1 hour", "3 days, 20 minutes". Under a minute
// (and a moment in the future, or not a number) gives "". Any thread.

#include <string>

namespace platform {

std::string formatIntervalInGreatestUnits(double seconds);

} // namespace platform

#pragma once
// Dates with the platform's pattern syntax (ICU), independent of the process locale: patterns are
// read with the en_US_POSIX locale.

#include "platform/Value.hpp"

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

enum class Zone { GMT, Local };

// Tries each pattern in order in the given zone; the first that reads the whole text wins. Texts no
// date is written as (over 64 characters, a fraction over 9 digits, a run of over 17 digits) are
// refused before any pattern sees them.
std::optional<Moment> parseDate(std::string_view text, std::initializer_list<std::string_view> patterns,
                                Zone zone = Zone::GMT);
std::optional<Moment> parseDate(std::string_view text, std::string_view pattern, Zone zone = Zone::GMT);
// The same with a pattern list kept elsewhere (a table of patterns).
std::optional<Moment> parseDate(std::string_view text, std::span<const std::string_view> patterns,
                                Zone zone = Zone::GMT);
// Formats with an ICU pattern ("HH:mm", "dd.MM.yy", "yyyyMMddHHmmss", "yyyy-MM-dd HH:mm:ss Z").
std::string formatDate(Moment moment, std::string_view pattern, Zone zone = Zone::Local);

inline Moment addSeconds(Moment m, double s) {
    return Moment{m.seconds + s};
}
inline Moment addMinutes(Moment m, double minutes) {
    return Moment{m.seconds + minutes * 60};
}
inline Moment addDays(Moment m, double days) {
    return Moment{m.seconds + days * 86400};
}
// Same wall-clock time on the calendar day `days` away in the local zone (keeps across DST).
Moment addCalendarDaysLocal(Moment m, int days);
// Whole minutes and days between two moments (b - a), truncated toward zero; saturated at the ends of
// long's range, 0 when either moment is not a number.
long minutesBetween(Moment a, Moment b);
long daysBetween(Moment a, Moment b);

// The local zone is read from TZ; tests may change it at run time and call this.
void resetLocalZoneCache();

} // namespace platform

/*
 * Splits a span of seconds into whole months (of 30 days), days, hours and, only when there are no
 * hours, minutes, and writes the nonzero ones in English through ICU's wide measure format; an
 * empty string means no age to show.
 */
#include "platform/DateIntervals.hpp"

#include "platform/Log.hpp"

#include <cmath>
#include <unicode/locid.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/unistr.h>
#include <vector>

namespace platform {

namespace {
constexpr double Minute = 60;
constexpr double Hour = 60 * Minute;
constexpr double Day = 24 * Hour;
constexpr double Month = 30 * Day; // ages count months as 30 days
// Beyond this many months an age is no longer a post's age but a broken date; the count stays
// finite and printable.
constexpr double MaxMonths = 1e9;
} // namespace

std::string formatIntervalInGreatestUnits(double seconds) {
    // Negative, not-a-number and infinite spans, and those under a minute, give no text.
    if (!std::isfinite(seconds) || seconds < Minute) return "";
    // Example: 90061 s gives 0 months, 1 day, 1 hour and a 61 s rest; minutes stay 0 because hours
    // is not, so only a day and an hour are written.
    const double months = std::min(std::floor(seconds / Month), MaxMonths);
    double rest = seconds - months * Month;
    const double days = std::floor(rest / Day);
    rest -= days * Day;
    const double hours = std::floor(rest / Hour);
    rest -= hours * Hour;
    const double minutes = hours == 0 ? std::floor(rest / Minute) : 0;

    UErrorCode status = U_ZERO_ERROR;
    std::vector<icu::Measure> measures;
    measures.reserve(4);
    // A Measure takes the unit it is given; a unit left out (zero count or an earlier ICU failure)
    // is deleted here so none leaks.
    auto add = [&](double count, icu::MeasureUnit* unit) {
        if (count > 0 && U_SUCCESS(status))
            measures.emplace_back(icu::Formattable(static_cast<int64_t>(count)), unit, status);
        else
            delete unit;
    };
    add(months, icu::MeasureUnit::createMonth(status));
    add(days, icu::MeasureUnit::createDay(status));
    add(hours, icu::MeasureUnit::createHour(status));
    add(minutes, icu::MeasureUnit::createMinute(status));
    if (U_FAILURE(status) || measures.empty()) return "";

    icu::MeasureFormat format(icu::Locale("en"), UMEASFMT_WIDTH_WIDE, status);
    icu::UnicodeString text;
    icu::FieldPosition position;
    format.formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), text, position, status);
    if (U_FAILURE(status)) {
        logf("Dates: cannot write an age of %.0f s: %s", seconds, u_errorName(status));
        return "";
    }
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace platform

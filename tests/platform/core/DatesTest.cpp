/*
 * Checks platform date handling: parsing text against a list of patterns, formatting in GMT or the
 * local zone, calendar-day steps across daylight saving, minute and day spans, and following a
 * changed TZ. The parse cases form a table of ParseCase rows. Each row is run as its own named
 * test; a row without seconds expects no moment at all. The local-zone expectations in the other
 * tests assume the zone set up by the test main.
 */
#include "platform/Dates.hpp"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Patterns are handed to parseDate in this order. An empty seconds means the text must not parse
// under any of them.
struct ParseCase {
    const char* name;
    const char* text;
    std::vector<std::string_view> patterns;
    Zone zone;
    std::optional<double> seconds;
};

// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
[[maybe_unused]] void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

// Quoted letters such as 'T' and 'Z' are literal text; SSS reads milliseconds.
constexpr std::string_view Iso = "yyyy-MM-dd'T'HH:mm:ss";
constexpr std::string_view IsoMillis = "yyyy-MM-dd'T'HH:mm:ss.SSS";
constexpr std::string_view IsoMillisZ = "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'";

} // namespace

class DatesParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DatesParse, FirstPatternThatReadsTheWholeTextWins) {
    const auto& c = GetParam();
    const auto moment = parseDate(c.text, std::span<const std::string_view>(c.patterns), c.zone);
    if (!c.seconds) {
        // gtest builds the streamed message only when the expectation fails. That happens only
        // when moment holds a value, so the dereference is reached only then.
        EXPECT_FALSE(moment) << moment->seconds;
        return;
    }
    ASSERT_TRUE(moment);
    // The millisecond case compares 1709647629.25 within gtest's 4-ULP tolerance.
    EXPECT_DOUBLE_EQ(moment->seconds, *c.seconds);
}

// The test main runs under nb_NO and Europe/Oslo: the English names and the GMT reading must hold.
INSTANTIATE_TEST_SUITE_P(
    Table, DatesParse,
    ::testing::Values(
        ParseCase{"isoGmt", "2024-03-05T14:07:09", {Iso}, Zone::GMT, 1709647629},
        ParseCase{"secondPatternWins", "2024-03-05T14:07:09", {IsoMillis, Iso}, Zone::GMT, 1709647629},
        ParseCase{"millis", "2024-03-05T14:07:09.250", {Iso, IsoMillis}, Zone::GMT, 1709647629.25},
        ParseCase{"trailingTextRefused", "2024-03-05T14:07:09Z", {Iso}, Zone::GMT, {}},
        ParseCase{"noDayThirtyOfFebruary", "2024-02-30T10:00:00", {Iso}, Zone::GMT, {}},
        ParseCase{"noHour25", "2024-03-05T25:00:00", {Iso}, Zone::GMT, {}},
        ParseCase{"englishNames",
                  "Tue, 05 Mar 2024 14:07:09 GMT",
                  {"EEE, dd MMM yyyy HH:mm:ss zzz"},
                  Zone::GMT,
                  1709647629},
        ParseCase{
            "offsetInText", "2024-03-05T15:07:09+01:00", {"yyyy-MM-dd'T'HH:mm:ssXXX"}, Zone::GMT, 1709647629},
        ParseCase{"localSummerTime", "2024-07-01 12:00", {"yyyy-MM-dd HH:mm"}, Zone::Local, 1719828000},
        ParseCase{"empty", "", {Iso}, Zone::GMT, {}},
        ParseCase{"noPatterns", "2024-03-05T14:07:09", {}, Zone::GMT, {}},
        ParseCase{"garbage", "yesterday", {Iso, IsoMillis}, Zone::GMT, {}},
        // Fractions are read to the millisecond; longer ones than any clock writes are no date (ICU
        // misreads them from 10 digits on and divides by zero from 35 on).
        ParseCase{
            "nineFractionDigits", "2026-12-14T07:50:00.123456789Z", {IsoMillisZ}, Zone::GMT, 1797234600.123},
        ParseCase{"tenFractionDigits", "2026-12-14T07:50:00.1234567890Z", {IsoMillisZ}, Zone::GMT, {}},
        ParseCase{"fractionThatCrashedIcu",
                  "2026-12-14T07:50:00.11111111111111111111111111111111111Z",
                  {IsoMillisZ},
                  Zone::GMT,
                  {}},
        ParseCase{"longDigitRun", "202612140750001234", {"yyyyMMddHHmmssSSSS"}, Zone::GMT, {}},
        ParseCase{"overlong",
                  "Mon, 14 Dec 2026 07:50:00 GMT                                      ",
                  {"EEE, dd MMM yyyy HH:mm:ss zzz'                                      '"},
                  Zone::GMT,
                  {}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Calls without a zone format in the local zone, so the same moment reads 14:07 in GMT and 15:07
// locally. The last line parses with one pattern and the default zone, and must land on the
// identical moment.
TEST(Dates, FormatsInGmtAndInTheLocalZone) {
    const Moment m{1709647629}; // 2024-03-05 14:07:09 GMT, 15:07:09 in Oslo
    EXPECT_EQ(formatDate(m, "yyyyMMddHHmmss", Zone::GMT), "20240305140709");
    EXPECT_EQ(formatDate(m, "HH:mm"), "15:07");
    EXPECT_EQ(formatDate(m, "dd.MM.yy"), "05.03.24");
    EXPECT_EQ(formatDate(m, "yyyy-MM-dd HH:mm:ss Z"), "2024-03-05 15:07:09 +0100");
    EXPECT_EQ(formatDate(Moment{1719828000}, "yyyy-MM-dd HH:mm:ss Z"), "2024-07-01 12:00:00 +0200");
    EXPECT_EQ(formatDate(m, "EEE d MMM", Zone::GMT), "Tue 5 Mar");
    // A formatted text reads back to the same moment.
    EXPECT_EQ(parseDate(formatDate(m, "yyyy-MM-dd HH:mm:ss Z"), "yyyy-MM-dd HH:mm:ss Z"), m);
}

// Adding a calendar day keeps 12:00 on the local clock even when the day is 23 or 25 hours long.
// Stepping back by one day must return exactly to the start, and adding zero changes nothing.
TEST(Dates, CalendarDayAdditionKeepsTheWallClockAcrossDaylightSaving) {
    // Oslo moves to summer time on 2024-03-31 and back on 2024-10-27.
    const Moment springNoon{1711796400}; // 2024-03-30 12:00 +0100
    const Moment next = addCalendarDaysLocal(springNoon, 1);
    EXPECT_EQ(next, Moment{1711879200}); // 2024-03-31 12:00 +0200: 23 hours later
    EXPECT_EQ(formatDate(next, "yyyy-MM-dd HH:mm"), "2024-03-31 12:00");
    EXPECT_EQ(addCalendarDaysLocal(next, -1), springNoon);

    const Moment autumnNoon{1729936800};                                // 2024-10-26 12:00 +0200
    EXPECT_EQ(addCalendarDaysLocal(autumnNoon, 1), Moment{1730026800}); // 25 hours later
    EXPECT_EQ(addCalendarDaysLocal(autumnNoon, 0), autumnNoon);
}

// The spans truncate toward zero rather than flooring. For example, -119 seconds gives -1 minute,
// not -2, and 86399 seconds gives 0 days.
TEST(Dates, MinuteAndDayArithmeticTruncatesTowardZero) {
    const Moment a{946684799};
    EXPECT_EQ(addMinutes(a, 2).seconds - a.seconds, 120);
    EXPECT_EQ(addDays(a, -1).seconds, a.seconds - 86400);
    EXPECT_EQ(minutesBetween(a, addSeconds(a, 119)), 1);
    EXPECT_EQ(minutesBetween(a, addSeconds(a, -119)), -1);
    EXPECT_EQ(daysBetween(a, addSeconds(a, 86399)), 0);
    EXPECT_EQ(daysBetween(addDays(a, 3), a), -3);
}

TEST(Dates, SpansBeyondLongsRangeSaturateAndNotANumberIsNone) {
    constexpr long Most = std::numeric_limits<long>::max();
    constexpr long Least = std::numeric_limits<long>::min();
    constexpr double Inf = std::numeric_limits<double>::infinity();
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        double a, b;
        long minutes, days;
    };
    for (const Row& row : {
             Row{0, NaN, 0, 0},
             Row{NaN, 0, 0, 0},
             Row{0, Inf, Most, Most},
             Row{0, -Inf, Least, Least},
             Row{Inf, Inf, 0, 0}, // inf - inf is not a number
             Row{-1e300, 1e300, Most, Most},
             Row{1e300, -1e300, Least, Least},
             Row{0, 1e21, Most, 11574074074074074},
             Row{0, -6e21, Least, -69444444444444448},
         }) {
        // The streamed pair identifies which row failed.
        EXPECT_EQ(minutesBetween(Moment{row.a}, Moment{row.b}), row.minutes) << row.a << " " << row.b;
        EXPECT_EQ(daysBetween(Moment{row.a}, Moment{row.b}), row.days) << row.a << " " << row.b;
    }
}

// The local zone is cached, so changing TZ and calling tzset is not enough; the cache must be
// reset too. 14:07 GMT reads as 09:07 at -0500 in New York. The saved TZ is then put back and the
// cache reset again, so later tests see the original zone.
TEST(Dates, LocalZoneFollowsTzAfterReset) {
    const std::string saved = std::getenv("TZ") ? std::getenv("TZ") : "";
    const Moment m{1709647629};
    setenv("TZ", "America/New_York", 1);
    tzset();
    resetLocalZoneCache();
    EXPECT_EQ(formatDate(m, "HH:mm Z"), "09:07 -0500");
    setenv("TZ", saved.c_str(), 1);
    tzset();
    resetLocalZoneCache();
    EXPECT_EQ(formatDate(m, "HH:mm Z"), "15:07 +0100");
}

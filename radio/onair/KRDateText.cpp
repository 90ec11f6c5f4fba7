/*
 * Reads two fixed-width date forms into seconds since 1970 UTC: "yyyy-MM-dd HH:mm:ss" with an
 * optional " ±hhmm" zone, and "yyyy-MM-ddTHH:mm:ss" with optional fraction digits and a final Z.
 * Any other text gives nullopt.
 */
#include "radio/onair/KRDateText.hpp"

#include <cstdint>
#include <optional>

namespace {

// Largest zone offset in use anywhere (+14:00); wider ones go to the full reader.
constexpr int MaxOffsetHours = 14;
// Nanoseconds, the finest any clock writes; longer fractions are no date.
constexpr size_t MaxFractionDigits = 9;
// The pattern reads fractions to the millisecond, dropping further digits.
constexpr size_t MillisecondDigits = 3;

// Reads count ASCII digits starting at position at. It returns false when they run past the end or
// any character is not a digit, and value means something only on true.
bool digits(std::string_view text, size_t at, size_t count, int& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// ".d[d...]Z" as whole milliseconds, or nothing.
std::optional<int> fractionMillis(std::string_view rest) {
    // rest is ".", the digits and "Z", so the digit count is its length minus two; under three
    // characters leaves no digit.
    const size_t count = rest.size() < 3 ? 0 : rest.size() - 2;
    int value;
    if (count == 0 || count > MaxFractionDigits || rest.front() != '.' || rest.back() != 'Z' ||
        !digits(rest, 1, count, value))
        return std::nullopt;
    int millis = 0;
    for (size_t i = 0; i < MillisecondDigits; ++i)
        millis = millis * 10 + (i < count ? rest[1 + i] - '0' : 0);
    return millis;
}

bool isLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(int year, int month, int day) {
    // Years are counted from March so February's leap day ends the year. 1970-01-01 becomes year
    // 1969, day 306 of its year and day 135080 of era 4, and 4×146097+135080−719468 gives 0.
    year -= month <= 2 ? 1 : 0;
    // Rounds the era toward minus infinity for negative years, which plain division would round
    // toward zero.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = static_cast<int>(year - era * 400);
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

} // namespace

std::optional<platform::Moment> KRDateText::readNumeric(std::string_view text) {
    // yyyy-MM-dd?HH:mm:ss
    int year, month, day, hour, minute, second;
    if (text.size() < 19 || !digits(text, 0, 4, year) || text[4] != '-' || !digits(text, 5, 2, month) ||
        text[7] != '-' || !digits(text, 8, 2, day) || !digits(text, 11, 2, hour) || text[13] != ':' ||
        !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second))
        return std::nullopt;
    // Leap years come from daysInMonth, so 2023-02-29 is refused and 2024-02-29 kept; a 60th
    // second is refused.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;

    double fraction = 0;
    int offsetSeconds = 0;
    const std::string_view rest = text.substr(19);
    if (text[10] == ' ') {
        if (!rest.empty()) {
            // " +hhmm" or " -hhmm"
            int hours, minutes;
            if (rest.size() != 6 || rest[0] != ' ' || (rest[1] != '+' && rest[1] != '-') ||
                !digits(rest, 2, 2, hours) || !digits(rest, 4, 2, minutes) || hours > MaxOffsetHours ||
                minutes > 59)
                return std::nullopt;
            // For example, " -0130" gives -5400 seconds, which is subtracted below and so adds an
            // hour and a half to reach UTC.
            offsetSeconds = (hours * 3600 + minutes * 60) * (rest[1] == '-' ? -1 : 1);
        }
    } else if (text[10] == 'T') {
        // "Z" or "." and 1 to 9 digits and "Z"
        if (rest == "Z") {
        } else if (const auto millis = fractionMillis(rest)) {
            fraction = *millis / 1000.0;
        } else {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    const std::int64_t seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return platform::Moment{static_cast<double>(seconds - offsetSeconds) + fraction};
}

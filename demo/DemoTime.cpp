/*
 * Supplies the wall clock as seconds since the Unix epoch, prints such seconds as GMT text, and
 * parses date-time text back into seconds. parseTime reads a fixed layout field by field, then an
 * optional fraction and zone, and converts with timegm so the process time zone plays no part.
 */
#include "demo/DemoTime.hpp"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace demo {

Clock systemClock() {
    return [] {
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
    };
}

std::string formatGmt(double seconds) {
    // Flooring drops the fraction, toward the earlier second even for negative values, so -0.5
    // prints as one second before the epoch.
    auto whole = static_cast<std::time_t>(std::floor(seconds));
    std::tm tm{};
    // gmtime_r fills the fields in GMT, whatever the process time zone.
    gmtime_r(&whole, &tm);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d +0000", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

namespace {

// Reads exactly `digits` decimal digits at `pos`.
bool readNumber(std::string_view text, size_t& pos, size_t digits, int& out) {
    // The characters are checked as digits before from_chars runs, because from_chars alone would
    // accept a leading '-' and stop early at a non-digit.
    if (pos + digits > text.size()) return false;
    for (size_t i = pos; i < pos + digits; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    std::from_chars(text.data() + pos, text.data() + pos + digits, out);
    pos += digits;
    return true;
}

bool expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

std::optional<int> readZoneOffset(std::string_view rest) {
    // No zone, Z, GMT and UTC all mean offset 0; otherwise only the five-character form +HHMM or
    // -HHMM is read.
    if (rest.empty() || rest == "Z" || rest == "GMT" || rest == "UTC") return 0;
    if (rest.size() != 5 || (rest[0] != '+' && rest[0] != '-')) return std::nullopt;
    size_t pos = 1;
    int hours = 0, minutes = 0;
    if (!readNumber(rest, pos, 2, hours) || !readNumber(rest, pos, 2, minutes)) return std::nullopt;
    if (hours > 23 || minutes > 59) return std::nullopt;
    int offset = hours * 3600 + minutes * 60;
    // +0130 gives 5400 and -0130 gives -5400.
    return rest[0] == '-' ? -offset : offset;
}

} // namespace

std::optional<double> parseTime(std::string_view text) {
    std::tm tm{};
    size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!readNumber(text, pos, 4, year) || !expect(text, pos, '-') || !readNumber(text, pos, 2, month) ||
        !expect(text, pos, '-') || !readNumber(text, pos, 2, day))
        return std::nullopt;
    // Date and time may be separated by a space or by 'T'.
    if (pos >= text.size() || (text[pos] != ' ' && text[pos] != 'T')) return std::nullopt;
    ++pos;
    if (!readNumber(text, pos, 2, hour) || !expect(text, pos, ':') || !readNumber(text, pos, 2, minute) ||
        !expect(text, pos, ':') || !readNumber(text, pos, 2, second))
        return std::nullopt;
    // Years before 1970 are refused, along with fields outside these ranges.
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 60)
        return std::nullopt;
    double fraction = 0;
    if (pos < text.size() && text[pos] == '.') {
        size_t start = ++pos;
        double scale = 0.1;
        // Each further digit weighs a tenth of the one before it, so ".25" gives 0.2 + 0.05.
        for (; pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])); ++pos, scale /= 10)
            fraction += (text[pos] - '0') * scale;
        // A '.' with no digit after it is refused.
        if (pos == start) return std::nullopt;
    }
    std::string_view rest = text.substr(pos);
    // One space may come between the time and its zone.
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    auto offset = readZoneOffset(rest);
    if (!offset) return std::nullopt;
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm reads the fields as GMT, and the zone offset is then subtracted, so 12:00:00+0130
    // gives the same value as 10:30:00 GMT.
    return static_cast<double>(timegm(&tm)) + fraction - *offset;
}

} // namespace demo

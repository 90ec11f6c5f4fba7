#include "platform/Dates.hpp"

#include "platform/Log.hpp"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace platform {

namespace {

// Bumped by resetLocalZoneCache(); each thread's cached formatters notice and start afresh.
std::atomic<unsigned> zoneGeneration{0};

std::mutex& zoneMutex() {
    static std::mutex m;
    return m;
}

std::unique_ptr<icu::TimeZone>& cachedLocalZone() {
    static auto* zone = new std::unique_ptr<icu::TimeZone>();
    return *zone;
}

// The zone named by TZ when ICU knows it, else what ICU detects for the host.
std::unique_ptr<icu::TimeZone> detectLocalZone() {
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        std::string_view id(tz);
        if (id.front() == ':') id.remove_prefix(1);
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(
            icu::UnicodeString::fromUTF8(icu::StringPiece(id.data(), int32_t(id.size())))));
        if (zone && *zone != icu::TimeZone::getUnknown()) return zone;
    }
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::detectHostTimeZone());
}

std::unique_ptr<icu::TimeZone> makeZone(Zone zone) {
    if (zone == Zone::GMT) return std::unique_ptr<icu::TimeZone>(icu::TimeZone::getGMT()->clone());
    std::lock_guard lock(zoneMutex());
    auto& local = cachedLocalZone();
    if (!local) local = detectLocalZone();
    return std::unique_ptr<icu::TimeZone>(local->clone());
}

// SimpleDateFormat is not thread-safe and costly to build: each thread keeps its own per pattern.
class FormatterCache {
public:
    icu::SimpleDateFormat* get(std::string_view pattern, Zone zone) {
        const unsigned generation = zoneGeneration;
        if (generation != generation_) {
            formatters_.clear();
            generation_ = generation;
        }
        auto key = std::make_pair(std::string(pattern), zone);
        auto it = formatters_.find(key);
        if (it != formatters_.end()) return it->second.get();
        UErrorCode status = U_ZERO_ERROR;
        auto formatter = std::make_unique<icu::SimpleDateFormat>(
            icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), int32_t(pattern.size()))),
            icu::Locale("en_US_POSIX"), status);
        if (U_FAILURE(status)) {
            logf("Dates: bad pattern \"%.*s\" (%s)", int(pattern.size()), pattern.data(),
                 u_errorName(status));
            formatters_.emplace(std::move(key), nullptr);
            return nullptr;
        }
        formatter->adoptTimeZone(makeZone(zone).release());
        formatter->setLenient(false);
        return formatters_.emplace(std::move(key), std::move(formatter)).first->second.get();
    }

private:
    unsigned generation_ = 0;
    std::map<std::pair<std::string, Zone>, std::unique_ptr<icu::SimpleDateFormat>> formatters_;
};

FormatterCache& formatters() {
    thread_local FormatterCache cache;
    return cache;
}

// Longest text any date pattern writes ("Wednesday, 30 September 2026 23:59:59 GMT+14:00" is 47).
constexpr std::size_t MaxDateTextLength = 64;
// Nanoseconds, the finest any clock writes. ICU scales a fraction by a power of ten in 32 bits: from
// 10 digits on it reads nonsense, from 35 on it divides by zero.
constexpr std::size_t MaxFractionDigits = 9;
// "yyyyMMddHHmmssSSS", the longest run of digits a date pattern writes; it also keeps a fraction that
// no "." or "," sets off well below those 35 digits.
constexpr std::size_t MaxDigitRun = 17;

// Texts from outside reach ICU only in the shapes dates are written in: it misreads or crashes on some
// others.
bool safeForPatterns(std::string_view text) {
    if (text.empty() || text.size() > MaxDateTextLength) return false;
    std::size_t run = 0;
    bool fraction = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (run == 0) fraction = i > 0 && (text[i - 1] == '.' || text[i - 1] == ',');
            ++run;
            if (run > MaxDigitRun || (fraction && run > MaxFractionDigits)) return false;
        } else {
            run = 0;
        }
    }
    return true;
}

std::optional<Moment> parseWith(const icu::UnicodeString& text, std::string_view pattern, Zone zone) {
    icu::SimpleDateFormat* formatter = formatters().get(pattern, zone);
    if (!formatter) return std::nullopt;
    icu::ParsePosition position(0);
    const UDate date = formatter->parse(text, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != text.length()) return std::nullopt;
    return Moment{date / 1000.0};
}

} // namespace

std::optional<Moment> parseDate(std::string_view text, std::initializer_list<std::string_view> patterns,
                                Zone zone) {
    return parseDate(text, std::span<const std::string_view>(patterns.begin(), patterns.size()), zone);
}

std::optional<Moment> parseDate(std::string_view text, std::span<const std::string_view> patterns,
                                Zone zone) {
    if (!safeForPatterns(text)) return std::nullopt;
    const auto unicodeText =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    for (const auto pattern : patterns)
        if (auto moment = parseWith(unicodeText, pattern, zone)) return moment;
    return std::nullopt;
}

std::optional<Moment> parseDate(std::string_view text, std::string_view pattern, Zone zone) {
    return parseDate(text, {pattern}, zone);
}

std::string formatDate(Moment moment, std::string_view pattern, Zone zone) {
    icu::SimpleDateFormat* formatter = formatters().get(pattern, zone);
    if (!formatter || !std::isfinite(moment.seconds)) return {};
    icu::UnicodeString out;
    formatter->format(moment.seconds * 1000.0, out);
    std::string utf8;
    out.toUTF8String(utf8);
    return utf8;
}

Moment addCalendarDaysLocal(Moment m, int days) {
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(makeZone(Zone::Local).release(), icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status)) return addDays(m, days);
    calendar.setTime(m.seconds * 1000.0, status);
    calendar.add(UCAL_DATE, days, status);
    const UDate result = calendar.getTime(status);
    if (U_FAILURE(status)) return addDays(m, days);
    return Moment{result / 1000.0};
}

namespace {

// Moments come from outside (any double a document holds): a span beyond long's range saturates
// instead of converting out of range, and a span that is not a number is none.
long wholeUnitsBetween(Moment a, Moment b, double unit) {
    const double units = std::trunc((b.seconds - a.seconds) / unit);
    if (std::isnan(units)) return 0;
    const double limit = std::ldexp(1.0, std::numeric_limits<long>::digits); // one past long's largest
    if (units >= limit) return std::numeric_limits<long>::max();
    if (units < -limit) return std::numeric_limits<long>::min();
    return long(units);
}

} // namespace

long minutesBetween(Moment a, Moment b) {
    return wholeUnitsBetween(a, b, 60.0);
}

long daysBetween(Moment a, Moment b) {
    return wholeUnitsBetween(a, b, 86400.0);
}

void resetLocalZoneCache() {
    {
        std::lock_guard lock(zoneMutex());
        cachedLocalZone().reset();
    }
    ++zoneGeneration;
}

} // namespace platform

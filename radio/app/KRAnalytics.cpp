/*
 * Turns named events into analytics hits, sends them through the shared client's default tracker
 * and logs each one. Plain events go out at once. Timed and cumulative events share one name-keyed
 * table in the shared manager: a timed entry is removed and reported at its end, while cumulative
 * spans add into total until sendCumulativeEvent reports it. Until begin has created the default
 * tracker, send finds none and sends nothing.
 */
#include "radio/app/KRAnalytics.hpp"

#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"
#include "platform/Settings.hpp"
#include "platform/SharedInstance.hpp"
#include "platform/ThreadCheck.hpp"
#include "radio/app/AnalyticsClient.hpp"

#include <charconv>
#include <memory>

namespace {

constexpr const char* Category = "event";
constexpr platform::Seconds DispatchInterval = 10;

void send(analytics::Hit hit) {
    if (auto tracker = analytics::Client::shared().defaultTracker()) tracker->send(std::move(hit));
}

std::string orNull(const std::optional<std::string>& text) {
    return text ? *text : "(null)";
}

// "%f" without the process locale: the log reads the same under every locale.
std::string fixed6(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

} // namespace

KRAnalytics& KRAnalytics::sharedManager() {
    return platform::SharedInstance<KRAnalytics>::get();
}

void KRAnalytics::resetSharedManager() {
    platform::SharedInstance<KRAnalytics>::reset();
}

double KRAnalytics::now() {
    return platform::RunLoop::main().monotonic();
}

// Truncates: 1.2349 s gives 1234 ms.
long long KRAnalytics::millisecondsFor(double seconds) {
    return static_cast<long long>(seconds * 1000.0);
}

void KRAnalytics::begin() {
    platform::assertMainThread();
    auto& client = analytics::Client::shared();
    client.setLogLevel(0);
    client.trackerWithTrackingId(platform::Settings::shared().get(platform::setting::TrackingId));
    client.setDispatchInterval(DispatchInterval);
}

void KRAnalytics::eventWithName(const std::string& name) {
    platform::assertMainThread();
    send(analytics::Hit::event(Category, name));
    platform::log("--> AnalyticsEvent: " + name);
}

void KRAnalytics::eventWithName(const std::string& name, const std::optional<std::string>& parameter) {
    platform::assertMainThread();
    send(analytics::Hit::event(Category, name, parameter));
    platform::log("--> AnalyticsEvent: " + name + " [" + orNull(parameter) + "]");
}

void KRAnalytics::beginTimedEvent(const std::string& name, const std::optional<std::string>& parameter) {
    platform::assertMainThread();
    // Replaces any entry of the same name, a cumulative one's total included, and starts the span
    // now.
    sharedManager().timedEvents_[name] = Entry{parameter, now(), std::nullopt};
}

void KRAnalytics::endTimedEvent(const std::string& name) {
    platform::assertMainThread();
    auto& table = sharedManager().timedEvents_;
    auto it = table.find(name);
    if (it == table.end()) return;
    Entry entry = std::move(it->second);
    table.erase(it);
    // An entry with no running start, such as a closed cumulative one, reports about zero, because
    // value_or(now()) subtracts now from itself.
    timedEventWithName(name, now() - entry.start.value_or(now()), entry.param);
}

void KRAnalytics::beginCumulativeEvent(const std::string& name) {
    platform::assertMainThread();
    // operator[] creates the entry if it is missing; a span already running is restarted, and its
    // time so far is lost.
    sharedManager().timedEvents_[name].start = now();
}

void KRAnalytics::endCumulativeEvent(const std::string& name) {
    platform::assertMainThread();
    auto& table = sharedManager().timedEvents_;
    auto it = table.find(name);
    // Ending with no running span does nothing, so a repeated end cannot add time twice.
    if (it == table.end() || !it->second.start) return;
    Entry& entry = it->second;
    // Spans of 3 s and 4.5 s leave total at 7.5.
    entry.total = entry.total.value_or(0) + (now() - *entry.start);
    entry.start.reset();
}

void KRAnalytics::sendCumulativeEvent(const std::string& name) {
    platform::assertMainThread();
    const auto& table = sharedManager().timedEvents_;
    auto it = table.find(name);
    // The entry stays in the table, so a later send reports this total plus any spans added since.
    if (it == table.end() || !it->second.total) return;
    timedEventWithName(name, *it->second.total, std::nullopt);
}

void KRAnalytics::timedEventWithName(const std::string& name, double duration,
                                     const std::optional<std::string>& parameter) {
    platform::assertMainThread();
    // The hit carries whole milliseconds, while the log line keeps the seconds with six decimals.
    auto hit = analytics::Hit::timing(Category, millisecondsFor(duration), name, parameter);
    platform::log("--> AnalyticsTimedEvent: " + name + " [" + orNull(parameter) +
                  "] Duration: " + fixed6(duration));
    platform::log("--> " + hit.description());
    send(std::move(hit));
}

void KRAnalytics::setAppScreen(const std::string& screenName) {
    platform::assertMainThread();
    auto tracker = analytics::Client::shared().defaultTracker();
    if (!tracker) return;
    // The name is set before the screen view is sent, so that hit and every later one carry it.
    tracker->set(analytics::field::ScreenName, screenName);
    tracker->send(analytics::Hit::screenView());
}

#pragma once
// The one place through which the program reports usage: plain events, timed events (one span,
// reported at its end), cumulative events (spans added up, reported on demand) and the screen name.
// Spans are measured on the main loop's monotonic clock, so a change of the wall clock cannot make
// them negative or huge. Main thread only.

#include <map>
#include <optional>
#include <string>

class KRAnalytics {
public:
    // One entry of the table shared by timed and cumulative events.
    struct Entry {
        std::optional<std::string> param;
        std::optional<double> start; // monotonic seconds of the running span
        std::optional<double> total; // closed spans, in seconds (cumulative events)
    };

    static KRAnalytics& sharedManager();
    // Tests: forgets every timed and cumulative entry.
    static void resetSharedManager();

    // Quiet client logger, a default tracker for the "tracking id" setting, dispatch every 10 s.
    static void begin();
    static void eventWithName(const std::string& name);
    static void eventWithName(const std::string& name, const std::optional<std::string>& parameter);
    static void beginTimedEvent(const std::string& name, const std::optional<std::string>& parameter);
    static void endTimedEvent(const std::string& name);
    static void beginCumulativeEvent(const std::string& name);
    static void endCumulativeEvent(const std::string& name);
    static void sendCumulativeEvent(const std::string& name);
    static void timedEventWithName(const std::string& name, double duration,
                                   const std::optional<std::string>& parameter);
    static void setAppScreen(const std::string& screenName);

    // Seconds -> whole milliseconds, truncated toward zero.
    static long long millisecondsFor(double seconds);

    const std::map<std::string, Entry, std::less<>>& timedEvents() const { return timedEvents_; }

private:
    static double now();
    std::map<std::string, Entry, std::less<>> timedEvents_;
};

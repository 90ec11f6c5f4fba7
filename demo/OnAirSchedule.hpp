#pragma once
// A channel's running order, worked out from the clock alone: time is cut into programmes of a fixed
// pattern of elements (songs, news, weather, traffic, editorial items, commercials), each element
// `minutesPerElement` long on average. Any moment, past or future, maps to the same programme and
// element on every run.

#include "demo/DemoData.hpp"

#include <optional>
#include <vector>

namespace demo {

enum class ElementKind { Music, News, Weather, Traffic, Editorial, Commercial };
const char* elementTypeName(ElementKind kind);

struct ScheduledElement {
    ElementKind kind = ElementKind::Music;
    double start = 0;
    double stop = 0;
    long programmeIndex = 0;
    int slot = 0;
    const Song* song = nullptr; // Music only
};

struct ScheduledProgramme {
    long index = 0;
    const Programme* programme = nullptr;
    double start = 0;
    double stop = 0;
};

class OnAirSchedule {
public:
    OnAirSchedule(const Channel& channel, double minutesPerElement);

    const Channel& channel() const { return *channel_; }
    long programmeIndexAt(double t) const;
    ScheduledProgramme programme(long index) const;
    // The programme's elements in time order; they fill it without gaps.
    std::vector<ScheduledElement> elements(long index) const;
    // Elements that started at or before `limit`, newest first, at most `count`.
    std::vector<ScheduledElement> elementsBefore(double limit, size_t count) const;
    // The element after the one playing at `t`, when it belongs to the same programme.
    std::optional<ScheduledElement> nextInProgramme(double t) const;
    double programmeLength() const { return programmeLength_; }

private:
    double boundary(long programmeIndex, double elements) const;

    const Channel* channel_;
    double elementSeconds_;
    double programmeLength_;
    double phase_;
};

} // namespace demo

/*
 * Computes a channel's timetable by arithmetic on time alone. Time after the channel's phase is
 * cut into programmes of programmeLength_ seconds, each running the sixteen slots of kPattern,
 * each slot `weight` element lengths long. boundary turns a programme index plus an offset in
 * element lengths into a whole second. Songs for a programme's music slots come from a walk
 * through the song library seeded by channel id and programme index, so every call for the same
 * programme returns the same list.
 */
#include "demo/OnAirSchedule.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace demo {

namespace {

struct Slot {
    ElementKind kind;
    double weight; // length in elements
};

// One programme's running order: news on the hour, then music between talk and commercials.
constexpr std::array<Slot, 16> kPattern = {{
    {ElementKind::News, 0.8},
    {ElementKind::Weather, 0.4},
    {ElementKind::Traffic, 0.4},
    {ElementKind::Music, 1.0},
    {ElementKind::Music, 1.1},
    {ElementKind::Editorial, 1.0},
    {ElementKind::Music, 0.9},
    {ElementKind::Commercial, 0.6},
    {ElementKind::Music, 1.2},
    {ElementKind::Music, 1.0},
    {ElementKind::Editorial, 1.0},
    {ElementKind::Music, 1.1},
    {ElementKind::Commercial, 0.6},
    {ElementKind::Music, 1.0},
    {ElementKind::Music, 0.9},
    {ElementKind::Music, 1.0},
}};

// The weights sum to 14.0, so a programme lasts 14 element lengths; at 3 minutes per element that
// is 2520 s, or 42 minutes.
constexpr double patternWeight() {
    double sum = 0;
    for (const auto& slot : kPattern)
        sum += slot.weight;
    return sum;
}

// Scrambles the 64-bit key with an add, shift-xors and multiplies, so neighbouring channel and
// programme keys give unrelated seeds.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// A channel not found in channels() gets position 0 and so the same phase as the first channel.
size_t channelPosition(const Channel& channel) {
    auto all = channels();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].id == channel.id) return i;
    return 0;
}

} // namespace

const char* elementTypeName(ElementKind kind) {
    switch (kind) {
    case ElementKind::Music:
        return "Music";
    case ElementKind::News:
        return "News";
    case ElementKind::Weather:
        return "Weather";
    case ElementKind::Traffic:
        return "Traffic";
    case ElementKind::Editorial:
        return "Editorial";
    case ElementKind::Commercial:
        return "Commercial";
    }
    // Reached only for a value outside the enumerators.
    return "Music";
}

// With a 2520 s programme, the channel at position 1 is shifted by 932.4 s and the one at position
// 2 by 1864.8 s.
OnAirSchedule::OnAirSchedule(const Channel& channel, double minutesPerElement)
    : channel_(&channel)
    , elementSeconds_(minutesPerElement * 60)
    , programmeLength_(elementSeconds_ * patternWeight())
    // Channels change programme at different moments, so that the pickers never update all at once.
    , phase_(programmeLength_ * 0.37 * static_cast<double>(channelPosition(channel))) {}

// Every boundary falls on a whole second, as the documents write times to the second.
double OnAirSchedule::boundary(long programmeIndex, double elements) const {
    return std::round(phase_ + static_cast<double>(programmeIndex) * programmeLength_ +
                      elements * elementSeconds_);
}

long OnAirSchedule::programmeIndexAt(double t) const {
    // Rounded boundaries can sit up to half a second from the exact multiple, so the floor may
    // land one programme off and is corrected. With phase 932.4 the first boundary is 932; t =
    // 932.2 floors to -1, but is not below boundary(0, 0) = 932, so 0 is returned.
    auto index = static_cast<long>(std::floor((t - phase_) / programmeLength_));
    if (t < boundary(index, 0)) return index - 1;
    if (t >= boundary(index + 1, 0)) return index + 1;
    return index;
}

ScheduledProgramme OnAirSchedule::programme(long index) const {
    const auto& lineup = channel_->programmes;
    auto size = static_cast<long>(lineup.size());
    ScheduledProgramme p;
    p.index = index;
    // Wraps any index, negative ones too, onto the lineup: with three programmes, index -1 gives
    // ((-1 % 3) + 3) % 3 = 2.
    p.programme = &lineup[static_cast<size_t>(((index % size) + size) % size)];
    p.start = boundary(index, 0);
    p.stop = boundary(index + 1, 0);
    return p;
}

std::vector<ScheduledElement> OnAirSchedule::elements(long index) const {
    auto allSongs = songs();
    // The seed depends only on channel id and programme index, so a programme always gets the same
    // songs.
    auto seed =
        mix(static_cast<std::uint64_t>(channel_->id) * 1000003ULL + static_cast<std::uint64_t>(index));
    // A step coprime with the song count walks the library without repeats inside a programme.
    size_t step = 7;
    // With 14 songs the step tries 7 and 8 and stops at 9.
    while (std::gcd(step, allSongs.size()) != 1)
        ++step;
    size_t next = static_cast<size_t>(seed % allSongs.size());

    std::vector<ScheduledElement> result;
    result.reserve(kPattern.size());
    double offset = 0;
    for (size_t i = 0; i < kPattern.size(); ++i) {
        ScheduledElement e;
        e.kind = kPattern[i].kind;
        e.start = boundary(index, offset);
        offset += kPattern[i].weight;
        // The last slot ends at the next programme's start computed directly, not from the summed
        // weights, so programmes join without a gap or overlap whatever rounding the sum carries.
        e.stop = i + 1 == kPattern.size() ? boundary(index + 1, 0) : boundary(index, offset);
        e.programmeIndex = index;
        e.slot = static_cast<int>(i);
        if (e.kind == ElementKind::Music) {
            e.song = &allSongs[next];
            next = (next + step) % allSongs.size();
        }
        result.push_back(e);
    }
    return result;
}

std::vector<ScheduledElement> OnAirSchedule::elementsBefore(double limit, size_t count) const {
    std::vector<ScheduledElement> result;
    // Starts at the programme holding `limit` and walks back one programme at a time, newest
    // element first. Only that first programme can hold elements starting after `limit`, which are
    // skipped; the loop ends once `count` elements are collected.
    for (long index = programmeIndexAt(limit); result.size() < count; --index) {
        auto list = elements(index);
        for (auto it = list.rbegin(); it != list.rend() && result.size() < count; ++it)
            if (it->start <= limit) result.push_back(*it);
    }
    return result;
}

std::optional<ScheduledElement> OnAirSchedule::nextInProgramme(double t) const {
    // Looks only inside the programme at `t`, so during its last element nothing is returned
    // though the next programme follows.
    for (const auto& e : elements(programmeIndexAt(t)))
        if (e.start > t) return e;
    return std::nullopt;
}

} // namespace demo

#pragma once
// The on-air document (what a channel plays now and just played) and the past-elements document
// (what it played before a moment): arrays of programme objects, newest first, each with its
// elements newest first.

#include "demo/DemoLinks.hpp"
#include "demo/OnAirSchedule.hpp"

#include <nlohmann/json.hpp>

namespace demo {

// The programme on air at `now` first, with its upcoming element (play state 1), the element on air
// and the played ones; older programmes follow until `items` elements are listed.
nlohmann::json onAirDocument(const OnAirSchedule& schedule, const DemoLinks& links, double now, size_t items);
// Up to `items` elements that started before `before` (and not after `now`), newest first.
nlohmann::json pastElementsDocument(const OnAirSchedule& schedule, const DemoLinks& links, double now,
                                    double before, size_t items);

} // namespace demo

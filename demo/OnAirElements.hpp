#pragma once
// JSON of one element and of a programme's hosts, in the on-air document's shape.

#include "demo/DemoLinks.hpp"
#include "demo/OnAirSchedule.hpp"

#include <nlohmann/json.hpp>

namespace demo {

// Play state: 1 not yet on air, 2 on air, 3 played.
nlohmann::json elementJson(const ScheduledElement& element, const Channel& channel, int playState,
                           const DemoLinks& links);
nlohmann::json hostJson(const Host& host, const DemoLinks& links);
// A sponsor entry: the lead-in, the sponsor's name (from its slug), its logo and its page.
nlohmann::json sponsorJson(const DemoLinks& links, std::string_view preText, std::string_view slug);
// Cover images at the sizes the client picks from: one full (640x640) and one thumbnail (150x150).
nlohmann::json squareImages(const DemoLinks& links, std::string_view kind, std::string_view name);

} // namespace demo

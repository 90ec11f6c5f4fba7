/*
 * Builds the two channel documents as JSON arrays of programme objects, newest first. Both ask the
 * schedule for elements newest first and hand them to groupByProgramme. It opens a new programme
 * object each time the programme index changes and appends each element's JSON, with a play state
 * worked out against `now`, to that object's Elements. onAirDocument puts the programme's upcoming
 * element ahead of the played ones, while pastElementsDocument lists only elements that started by
 * the earlier of `before` and `now`.
 */
#include "demo/OnAirDocument.hpp"

#include "demo/DemoTime.hpp"
#include "demo/OnAirElements.hpp"

#include <algorithm>

namespace demo {

using nlohmann::json;

namespace {

// The name used for links and images is the channel slug and the programme slug joined by a
// hyphen. The 16:9 picture goes ahead of the two square ones, so Images holds three entries, and
// Elements starts empty for groupByProgramme to fill.
json programmeJson(const OnAirSchedule& schedule, const ScheduledProgramme& p, const DemoLinks& links) {
    const Programme& programme = *p.programme;
    const Channel& channel = schedule.channel();
    json hostList = json::array();
    for (int index : programme.hosts)
        hostList.push_back(hostJson(hosts()[static_cast<size_t>(index)], links));
    std::string name = channel.slug + "-" + programme.slug;
    json sponsors = json::array();
    // Short: the drawer screen's badge centres it over the logo, and it ends before the page's picture.
    if (programme.sponsored) sponsors.push_back(sponsorJson(links, "Fra", "kaffebrenneriet"));
    json images = squareImages(links, "programme", name);
    images.insert(images.begin(), json{{"Url", links.artwork("programme", name, 640, 360)},
                                       {"Width", 640},
                                       {"Height", 360},
                                       {"AspectRatio", "16:9"}});
    return {
        {"StationId", channel.id},
        {"Name", programme.name},
        {"Description", programme.description},
        {"StartDateTime", formatGmt(p.start)},
        {"EndDateTime", formatGmt(p.stop)},
        {"Images", images},
        {"Hosts", hostList},
        {"AppSettings", {{"ContentURL", links.page("programme", name)}}},
        {"Sponsors", sponsors},
        {"SocialMediaList",
         json::array(
             {{{"Type", "Facebook"}, {"Value", name}, {"Title", programme.name}},
              {{"Type", "E-mail"},
               {"Value", programme.slug + "@skora.example"},
               {"Title", "Send oss en e-post"}},
              {{"Type", "Homepage"}, {"Value", links.page("programme", name)}, {"Title", programme.name}}})},
        {"Elements", json::array()}};
}

// An element is on air (2) from its start up to but not including its stop; at exactly `stop` it
// counts as played (3).
int playStateAt(const ScheduledElement& e, double now) {
    if (e.start > now) return 1;
    return e.stop <= now ? 3 : 2;
}

// Groups elements (newest first) into programme objects (newest first).
json groupByProgramme(const OnAirSchedule& schedule, const DemoLinks& links,
                      const std::vector<ScheduledElement>& elements, double now) {
    json document = json::array();
    long current = 0;
    for (const auto& e : elements) {
        // The empty() test opens the first object whatever its index, since `current` starts at 0.
        // The grouping relies on each programme's elements arriving together, as they do in time
        // order.
        if (document.empty() || e.programmeIndex != current) {
            current = e.programmeIndex;
            document.push_back(programmeJson(schedule, schedule.programme(current), links));
        }
        document.back()["Elements"].push_back(elementJson(e, schedule.channel(), playStateAt(e, now), links));
    }
    return document;
}

} // namespace

json onAirDocument(const OnAirSchedule& schedule, const DemoLinks& links, double now, size_t items) {
    std::vector<ScheduledElement> elements;
    // The upcoming element takes one of the `items` places, so items 5 gives one upcoming and four
    // played. With items 0 nothing is pushed and the subtraction below stays 0.
    if (auto next = schedule.nextInProgramme(now); next && items > 0) elements.push_back(*next);
    auto played = schedule.elementsBefore(now, items - elements.size());
    elements.insert(elements.end(), played.begin(), played.end());
    // With no elements at all, as when items is 0, the document still carries the programme on air
    // with empty Elements.
    if (elements.empty())
        return json::array(
            {programmeJson(schedule, schedule.programme(schedule.programmeIndexAt(now)), links)});
    return groupByProgramme(schedule, links, elements, now);
}

json pastElementsDocument(const OnAirSchedule& schedule, const DemoLinks& links, double now, double before,
                          size_t items) {
    // Nothing is known of what has not started yet.
    double limit = std::min(before, now);
    return groupByProgramme(schedule, links, schedule.elementsBefore(limit, items), now);
}

} // namespace demo

#include "demo/OnAirElements.hpp"

#include "demo/DemoTime.hpp"
#include "demo/OnAirTexts.hpp"

namespace demo {

using nlohmann::json;

namespace {

json image(const DemoLinks& links, std::string_view kind, std::string_view name, int w, int h,
           const char* aspect) {
    return {{"Url", links.artwork(kind, name, w, h)}, {"Width", w}, {"Height", h}, {"AspectRatio", aspect}};
}

size_t pick(const ScheduledElement& e, int salt) {
    return static_cast<size_t>((e.programmeIndex * 31 + e.slot * 7 + salt) & 0x7fffffff);
}

std::string elementName(const Channel& channel, const ScheduledElement& e, std::string_view what) {
    return channel.slug + "-" + std::string(what) + "-" + std::to_string(e.programmeIndex) + "-" +
           std::to_string(e.slot);
}

void fillMusic(json& j, const ScheduledElement& e, const DemoLinks& links) {
    const Song& song = *e.song;
    const Artist& artist = artists()[static_cast<size_t>(song.artist)];
    j["MusicId"] = song.musicId;
    j["Artist"] = {{"Name", artist.name}};
    j["TrackTitle"] = song.title;
    j["Images"] = squareImages(links, "cover", song.musicId);
}

void fillNews(json& j, const ScheduledElement& e, const Channel& channel, const DemoLinks& links) {
    j["Title"] = "Nyheter";
    j["Hosts"] = json::array({hostJson(hosts()[5], links)});
    json entries = json::array();
    for (int i = 0; i < 3; ++i) {
        const NewsStory& story = newsStory(pick(e, i));
        // The last story has no page of its own, as short notices often have none.
        entries.push_back({{"Title", story.title},
                           {"LeadText", story.lead},
                           {"Text", story.text},
                           {"Link", i < 2 ? links.page("news", story.slug) : ""}});
    }
    j["Elements"] = entries;
    j["Distributions"] = json::array({{{"Url", links.audio(elementName(channel, e, "news"))},
                                       {"Duration", "00:00:12"},
                                       {"Title", "Nyhetene"}}});
    j["AppSettings"] = {{"ContentURL", links.page("news", channel.slug)}};
}

void fillEditorial(json& j, const ScheduledElement& e, const DemoLinks& links) {
    const EditorialItem& item = editorialItem(pick(e, 0));
    j["Title"] = item.title;
    j["LeadText"] = item.lead;
    j["Text"] = item.text;
    j["Images"] = squareImages(links, "editorial", item.slug);
    j["SocialMediaList"] = json::array({{{"Type", "URL"},
                                         {"Value", links.page("editorial", item.slug)},
                                         {"Title", "Les mer"},
                                         {"IncludeURL", true}}});
    j["AppSettings"] = {{"ContentURL", links.page("editorial", item.slug)}};
}

void fillCommercial(json& j, const ScheduledElement& e, const Channel& channel, const DemoLinks& links) {
    json spots = json::array();
    for (int i = 0; i < 2; ++i) {
        const Commercial& c = commercial(pick(e, i));
        spots.push_back({{"Customer", c.customer},
                         {"Name", c.name},
                         {"Distributions", json::array({{{"Url", links.audio(channel.slug + "-ad-" + c.slug)},
                                                         {"Duration", "00:00:12"},
                                                         {"Title", c.name}}})}});
    }
    j["Title"] = "Reklame";
    j["Elements"] = spots;
}

} // namespace

json squareImages(const DemoLinks& links, std::string_view kind, std::string_view name) {
    return json::array(
        {image(links, kind, name, 640, 640, "1:1"), image(links, kind, name, 150, 150, "1:1")});
}

json hostJson(const Host& host, const DemoLinks& links) {
    return {{"Name", host.name},
            {"Description", host.description},
            {"Images", json::array({image(links, "host", host.slug, 400, 600, "2:3"),
                                    image(links, "host", host.slug, 640, 360, "16:9")})},
            {"SocialMediaList",
             json::array({{{"Type", "Instagram"}, {"Value", "@" + host.slug}, {"Title", host.name}}})}};
}

json elementJson(const ScheduledElement& e, const Channel& channel, int playState, const DemoLinks& links) {
    json j = {{"Type", elementTypeName(e.kind)},
              {"PlayState", playState},
              {"StartTime", formatGmt(e.start)},
              {"StopTime", formatGmt(e.stop)}};
    switch (e.kind) {
    case ElementKind::Music:
        fillMusic(j, e, links);
        break;
    case ElementKind::News:
        fillNews(j, e, channel, links);
        break;
    case ElementKind::Weather:
        j["Title"] = "Været";
        j["Images"] = squareImages(links, "weather", channel.slug);
        break;
    case ElementKind::Traffic:
        // No image: the client shows its own traffic picture.
        j["Title"] = "Trafikken";
        break;
    case ElementKind::Editorial:
        fillEditorial(j, e, links);
        break;
    case ElementKind::Commercial:
        fillCommercial(j, e, channel, links);
        break;
    }
    return j;
}

} // namespace demo

/*
 * Turns scheduled elements, hosts and sponsors into the on-air JSON shape. elementJson writes the
 * fields every element shares, then hands the object to one fill function per element kind, which
 * adds that kind's texts, images, links, audio and sponsors. Talk texts come from the OnAirTexts
 * tables through pick, so the same programme and slot always show the same items. The image, page
 * and audio URLs all come from DemoLinks.
 */
#include "demo/OnAirElements.hpp"

#include "demo/DemoNames.hpp"
#include "demo/DemoTime.hpp"
#include "demo/OnAirTexts.hpp"

namespace demo {

using nlohmann::json;

namespace {

// The width and height passed in are both written to the entry and given to the artwork URL, so
// the two always match.
json image(const DemoLinks& links, std::string_view kind, std::string_view name, int w, int h,
           const char* aspect) {
    return {{"Url", links.artwork(kind, name, w, h)}, {"Width", w}, {"Height", h}, {"AspectRatio", aspect}};
}

// Mixes programme index, slot and salt into a table pick; the mask clears the sign bit, so
// negative programme indexes still give a non-negative value. Programme 2, slot 0 and salt 1 give
// 63, which newsStory wraps to 63 % 5 = 3. Salts 0, 1, 2 give consecutive values, so within one
// element they land on different entries of any table longer than the number of salts used.
size_t pick(const ScheduledElement& e, int salt) {
    return static_cast<size_t>((e.programmeIndex * 31 + e.slot * 7 + salt) & 0x7fffffff);
}

// A name unique per channel, kind, programme and slot: a channel slug x, "news", programme 12 and
// slot 0 give x-news-12-0, which names the element's audio.
std::string elementName(const Channel& channel, const ScheduledElement& e, std::string_view what) {
    return channel.slug + "-" + std::string(what) + "-" + std::to_string(e.programmeIndex) + "-" +
           std::to_string(e.slot);
}

// Needs e.song set, as elements() does for Music slots, and song.artist must be a valid index into
// artists().
void fillMusic(json& j, const ScheduledElement& e, const DemoLinks& links) {
    const Song& song = *e.song;
    const Artist& artist = artists()[static_cast<size_t>(song.artist)];
    j["MusicId"] = song.musicId;
    j["Artist"] = {{"Name", artist.name}};
    j["TrackTitle"] = song.title;
    j["Images"] = squareImages(links, "cover", song.musicId);
    // What the info panel offers beside the artist's own details: the song in Spotify and its video.
    j["SocialMediaList"] =
        json::array({{{"Type", "Spotify"}, {"Value", "spotify:track:" + song.musicId}, {"Title", song.title}},
                     {{"Type", "YouTube"},
                      {"Value", links.page("video", song.musicId)},
                      {"Title", artist.name + " – " + song.title}}});
}

void fillNews(json& j, const ScheduledElement& e, const Channel& channel, const DemoLinks& links) {
    j["Title"] = "Nyheter";
    // Every news element names the host at position 5 of hosts(), whichever programme it falls in.
    j["Hosts"] = json::array({hostJson(hosts()[5], links)});
    json entries = json::array();
    for (int i = 0; i < 3; ++i) {
        // Salts 0 to 2 give three consecutive picks, which the five-story table wraps to three
        // different stories.
        const NewsStory& story = newsStory(pick(e, i));
        // The last story has no page of its own, as short notices often have none.
        entries.push_back({{"Title", story.title},
                           {"LeadText", story.lead},
                           {"Text", story.text},
                           {"Link", i < 2 ? links.page("news", story.slug) : ""}});
    }
    j["Elements"] = entries;
    // The audio name ties the news clip to this channel, programme and slot.
    j["Distributions"] = json::array({{{"Url", links.audio(elementName(channel, e, "news"))},
                                       {"Duration", "00:00:12"},
                                       {"Title", "Nyhetene"}}});
    j["AppSettings"] = {{"ContentURL", links.page("news", channel.slug)}};
}

void fillEditorial(json& j, const ScheduledElement& e, const DemoLinks& links) {
    // Salt 0 alone gives one item per element. In one programme, editorial slots 5 and 10 give
    // picks that differ by 35, which is 3 mod 4, so the two show different items.
    const EditorialItem& item = editorialItem(pick(e, 0));
    j["Title"] = item.title;
    j["LeadText"] = item.lead;
    j["Text"] = item.text;
    // The first picture is the element's own; the info panel shows the two after it under the text.
    j["Images"] = squareImages(links, "editorial", item.slug);
    // Images ends with four entries: the two squares, then the 16:9 scene and the 1:1 crowd
    // picture.
    j["Images"].push_back(image(links, "editorial", item.slug + "-scene", 640, 360, "16:9"));
    j["Images"].push_back(image(links, "editorial", item.slug + "-crowd", 480, 480, "1:1"));
    j["SocialMediaList"] = json::array(
        {{{"Type", "IncludeURL"}, {"Value", links.page("editorial", item.slug)}, {"Title", "Les mer"}},
         {{"Type", "YouTube"}, {"Value", links.page("video", item.slug)}, {"Title", item.title}}});
    j["Distributions"] = json::array(
        {{{"Url", links.audio("editorial-" + item.slug)}, {"Duration", "00:00:12"}, {"Title", item.title}}});
    // The drawer screen's sponsor badge overlaps the page's picture, its line centred over the logo:
    // only a short word ends before the picture starts.
    j["Sponsors"] = json::array({sponsorJson(links, "Fra", "kaffebrenneriet")});
    j["AppSettings"] = {{"ContentURL", links.page("editorial", item.slug)}};
}

// A weather or traffic report: its page and its sponsor.
void fillReport(json& j, const Channel& channel, const DemoLinks& links, std::string_view kind,
                std::string_view title, std::string_view sponsor) {
    // The link title's wording distinguishes only weather from any other kind.
    j["Title"] = std::string(title);
    j["SocialMediaList"] =
        json::array({{{"Type", "IncludeURL"},
                      {"Value", links.page(kind, channel.slug)},
                      {"Title", "Mer om " + std::string(kind == "weather" ? "været" : "trafikken")}}});
    j["Sponsors"] = json::array({sponsorJson(links, "Fra", sponsor)}); // short, as the programme's
}

void fillCommercial(json& j, const ScheduledElement& e, const Channel& channel, const DemoLinks& links) {
    json spots = json::array();
    for (int i = 0; i < 2; ++i) {
        // Two spots per break from consecutive picks, which the three-entry table wraps to two
        // different commercials.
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

// Full size first, then the thumbnail; fillEditorial and programmeJson add their extra pictures
// around these two.
json squareImages(const DemoLinks& links, std::string_view kind, std::string_view name) {
    return json::array(
        {image(links, kind, name, 640, 640, "1:1"), image(links, kind, name, 150, 150, "1:1")});
}

// MainText and the page link's title use the readable name, while the logo and page URLs use the
// slug; the logo is a 160x40 PNG.
json sponsorJson(const DemoLinks& links, std::string_view preText, std::string_view slug) {
    const std::string name = readableName(slug);
    return {{"PreText", std::string(preText)},
            {"MainText", name},
            {"Images", json::array({{{"Url", links.artwork("sponsor", slug, 160, 40, "png")},
                                     {"Width", 160},
                                     {"Height", 40},
                                     {"AspectRatio", "4:1"}}})},
            {"SocialMediaList",
             json::array({{{"Type", "URL"}, {"Value", links.page("sponsor", slug)}, {"Title", name}}})}};
}

// Two pictures, a 2:3 portrait then a 16:9 one, and four social entries, all derived from the
// host's slug or name.
json hostJson(const Host& host, const DemoLinks& links) {
    return {
        {"Name", host.name},
        {"Description", host.description},
        {"Images", json::array({image(links, "host", host.slug, 400, 600, "2:3"),
                                image(links, "host", host.slug, 640, 360, "16:9")})},
        {"SocialMediaList",
         json::array({{{"Type", "Instagram"}, {"Value", "@" + host.slug}, {"Title", host.name}},
                      {{"Type", "E-mail"}, {"Value", host.slug + "@skora.example"}, {"Title", host.name}},
                      {{"Type", "Homepage"}, {"Value", links.page("host", host.slug)}, {"Title", host.name}},
                      {{"Type", "Twitter"}, {"Value", "@" + host.slug}, {"Title", host.name}}})}};
}

json elementJson(const ScheduledElement& e, const Channel& channel, int playState, const DemoLinks& links) {
    // Fields every kind carries; the switch then adds the kind's own fields to the same object.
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
    // Weather gets the channel's square images after its report fields, unlike Traffic.
    case ElementKind::Weather:
        fillReport(j, channel, links, "weather", "Været", "meteorologene");
        j["Images"] = squareImages(links, "weather", channel.slug);
        break;
    case ElementKind::Traffic:
        // No image: the client shows its own traffic picture.
        fillReport(j, channel, links, "traffic", "Trafikken", "vegvesenet");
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

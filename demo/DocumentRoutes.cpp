// The broadcaster's documents: channel catalogue, on-air information, past elements, podcasts, the
// settings document and the artist metadata.

#include "demo/ArtistDocument.hpp"
#include "demo/CatalogueDocument.hpp"
#include "demo/DemoService.hpp"
#include "demo/OnAirDocument.hpp"
#include "demo/PodcastDocuments.hpp"
#include "demo/RequestParams.hpp"
#include "demo/SettingsDocument.hpp"

#include <algorithm>
#include <httplib.h>
#include <strings.h>

namespace demo {

namespace {

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kXml = "text/xml; charset=utf-8";
// Upper bound for `items`; also the cap the clamp below applies to any larger request.
constexpr long kMaxItems = 50;

void sendJson(httplib::Response& res, const nlohmann::json& document) {
    res.set_content(document.dump(), kJson);
}

// `items` within 1..kMaxItems; a missing one takes the default. False (with a 400) when malformed.
bool readItems(const httplib::Request& req, httplib::Response& res, size_t fallback, size_t& items) {
    bool valid = true;
    // A present but non-numeric value clears `valid`; a missing one leaves an empty optional.
    auto value = integerParam(req, "items", valid);
    if (!valid) {
        sendText(res, 400, "items must be a number");
        return false;
    }
    // Examples: items=0 becomes 1, items=500 becomes 50, and an absent value becomes `fallback`.
    items = static_cast<size_t>(std::clamp(value.value_or(static_cast<long>(fallback)), 1L, kMaxItems));
    return true;
}

// The station or programme id named by `key`; false with 400 (missing, malformed) after answering.
bool readId(const httplib::Request& req, httplib::Response& res, std::string_view key, int& id) {
    bool valid = true;
    auto value = integerParam(req, key, valid);
    // Rejects an absent value and anything outside 0..1000000 with a single 400 message.
    if (!value || *value < 0 || *value > 1000000) {
        sendText(res, 400, std::string(key) + " is missing or not a number");
        return false;
    }
    id = static_cast<int>(*value);
    return true;
}

void onAir(DemoService& service, const httplib::Request& req, httplib::Response& res, bool past) {
    int id = 0;
    size_t items = 0;
    // Past elements default to 8 items and on-air to 10. Short-circuiting means a bad id answers
    // once and `items` is never read.
    if (!readId(req, res, "stationId", id) || !readItems(req, res, past ? 8 : 10, items)) return;
    const OnAirSchedule* schedule = service.schedule(id);
    if (!schedule) return sendText(res, 404, "no such station");
    double now = service.now();
    if (!past) return sendJson(res, onAirDocument(*schedule, service.links(), now, items));
    double before = now;
    // Past elements end at `d` when given (any form parseTime accepts), otherwise at the service's
    // current time.
    if (auto d = param(req, "d")) {
        auto parsed = parseTime(*d);
        if (!parsed) return sendText(res, 400, "d must read yyyy-MM-dd HH:mm:ss Z");
        before = *parsed;
    }
    sendJson(res, pastElementsDocument(*schedule, service.links(), now, before, items));
}

void podcasts(DemoService& service, const httplib::Request& req, httplib::Response& res,
              const std::string& method) {
    int id = 0;
    size_t items = 0;
    std::optional<nlohmann::json> document;
    // Method names match case-insensitively. "Podcasts" lists a station's programmes, "Podcast"
    // takes a programme `id`, and anything else reaching here (PodcastItems) gives a station's
    // recent episodes.
    if (strcasecmp(method.c_str(), "Podcasts") == 0) {
        if (!readId(req, res, "stationid", id)) return;
        document = podcastIndex(id, service.links());
    } else if (strcasecmp(method.c_str(), "Podcast") == 0) {
        if (!readId(req, res, "id", id) || !readItems(req, res, 20, items)) return;
        document = podcastProgramme(id, items, service.links(), service.now());
    } else {
        if (!readId(req, res, "stationid", id) || !readItems(req, res, 20, items)) return;
        document = recentEpisodes(id, items, service.links(), service.now());
    }
    // An empty document means the builder found no such station or programme.
    if (!document) return sendText(res, 404, "no such station or programme");
    sendJson(res, *document);
}

} // namespace

void installDocumentRoutes(httplib::Server& server, DemoService& service) {
    server.Get("/services/MetaContent.asmx/Stations",
               [&service](const httplib::Request& req, httplib::Response& res) {
                   // An absent apiKey is an empty optional, which compares unequal to the
                   // configured key and so also gets 403.
                   if (param(req, "apiKey") != service.config().apiKey)
                       return sendText(res, 403, "invalid API key");
                   res.set_content(catalogueDocument(service.links(), service.mp3Streams()), kXml);
               });
    server.Get("/services/MetaContent.ashx", [&service](const httplib::Request& req, httplib::Response& res) {
        // A missing method becomes empty, matches no name and ends in the 400 below.
        std::string method = param(req, "method").value_or("");
        auto is = [&](const char* name) { return strcasecmp(method.c_str(), name) == 0; };
        // Both on-air methods share one handler; the flag says which document to build.
        if (is("OnairInformation") || is("PastElements")) return onAir(service, req, res, is("PastElements"));
        if (is("Podcasts") || is("Podcast") || is("PodcastItems")) return podcasts(service, req, res, method);
        sendText(res, 400, "unknown method");
    });
    server.Get("/kzo/onairXML/SkoraApp_settings.xml",
               [&service](const httplib::Request&, httplib::Response& res) {
                   res.set_content(settingsDocument(service.links(), service.config().upload), kXml);
               });
    server.Get(R"(/KovraWebAPI/GetArtistVariousSourcesInfoByMusicId/([^/]+)/1)",
               [&service](const httplib::Request& req, httplib::Response& res) {
                   // The first capture of the route pattern is the music id segment.
                   auto document = artistDocument(req.matches[1].str(), service.links(), service.now());
                   if (!document) return sendText(res, 404, "unknown music id");
                   sendJson(res, *document);
               });
}

} // namespace demo

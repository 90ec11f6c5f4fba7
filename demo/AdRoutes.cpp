// The broadcaster's peers beside its documents: a display-ad service for its ad unit, the
// install-attribution service's "/ping" and an analytics collector. Each counts what it received.

#include "demo/DemoService.hpp"
#include "demo/RequestParams.hpp"

#include <array>
#include <cstdio>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace demo {

namespace {

// The ad unit the demo's settings document names; any other unit gets no ad.
constexpr const char* kAdUnit = "/6499/skora-demo/app";
// Advertisers drawn in rotation.
constexpr std::array<const char*, 3> kAdvertisers{"Kaffebrenneriet Nord", "Fjordsykkel", "Bokhandel Skora"};
// Analytics bodies are small batches; a larger one is refused before it is parsed.
constexpr size_t kMaxAnalyticsBody = 1u << 20;

// Lowercases ASCII letters, keeps digits, and turns each run of other bytes into one hyphen, never
// at the start. "Kaffebrenneriet Nord" gives "kaffebrenneriet-nord"; non-ASCII bytes count as
// separators, and a trailing separator leaves a trailing hyphen.
std::string slug(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z')
            out += char(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += c;
        else if (!out.empty() && out.back() != '-')
            out += '-';
    }
    return out;
}

} // namespace

// Each counter is read on its own, and the line is cut to the 256-byte buffer if snprintf would
// write more.
std::string Counters::summary() const {
    char line[256];
    std::snprintf(
        line, sizeof line,
        "ads: %llu requested, %llu shown, %llu clicked; pings: %llu; analytics: %llu hits in %llu batches",
        static_cast<unsigned long long>(adRequests.load()),
        static_cast<unsigned long long>(adImpressions.load()),
        static_cast<unsigned long long>(adClicks.load()), static_cast<unsigned long long>(pings.load()),
        static_cast<unsigned long long>(analyticsHits.load()),
        static_cast<unsigned long long>(analyticsBatches.load()));
    return line;
}

// Every handler keeps a reference to `service`, so it must outlive the server's request handling.
void installPeerRoutes(httplib::Server& server, DemoService& service) {
    server.Get("/ads/request", [&service](const httplib::Request& req, httplib::Response& res) {
        auto& counters = service.counters();
        // The unit is checked before counting, so requests for other units are not counted in
        // adRequests.
        if (req.get_param_value("unit") != kAdUnit) {
            res.status = 204; // no ad for an unknown unit
            return;
        }
        // The post-increment yields the count before this request, so requests 0, 1, 2, 3 rotate
        // through advertisers 0, 1, 2, 0. The same index goes into the click and impression links
        // as `id`.
        const auto n = counters.adRequests++;
        const std::string advertiser = slug(kAdvertisers[n % kAdvertisers.size()]);
        const std::string id = std::to_string(n % kAdvertisers.size());
        const auto& links = service.links();
        nlohmann::json answer{{"image", links.artwork("ad", advertiser, 640, 640, "png")},
                              {"click", links.base() + "ads/click?id=" + id},
                              {"impression", links.base() + "ads/impression?id=" + id}};
        res.set_content(answer.dump(), "application/json; charset=utf-8");
    });
    server.Get("/ads/impression", [&service](const httplib::Request&, httplib::Response& res) {
        service.counters().adImpressions++;
        res.status = 204;
    });
    // A click is counted even without a usable id. A missing id falls back to 0, the first
    // advertiser, and the id is taken modulo the advertiser count.
    server.Get("/ads/click", [&service](const httplib::Request& req, httplib::Response& res) {
        service.counters().adClicks++;
        bool valid = true;
        const long id = integerParam(req, "id", valid).value_or(0);
        const auto& links = service.links();
        res.set_redirect(links.page("ad", slug(kAdvertisers[static_cast<size_t>(id) % kAdvertisers.size()])));
    });
    // Missing parameters are printed as empty strings, since httplib returns an empty value for
    // them.
    server.Get("/ping", [&service](const httplib::Request& req, httplib::Response& res) {
        service.counters().pings++;
        std::fprintf(stderr, "demo: attribution ping from %s (%s %s)\n",
                     req.get_param_value("device_model").c_str(), req.get_param_value("device_os").c_str(),
                     req.get_param_value("device_os_version").c_str());
        res.set_content("{\"status\":\"installed\"}", "application/json");
    });
    server.Post("/analytics/collect", [&service](const httplib::Request& req, httplib::Response& res) {
        // The size is checked before parsing, so an oversized body is never parsed.
        if (req.body.size() > kMaxAnalyticsBody) return sendText(res, 413, "batch too large");
        // With exceptions turned off, bad JSON yields a discarded value instead of throwing, and
        // the check below catches it.
        auto batch = nlohmann::json::parse(req.body, nullptr, false);
        if (batch.is_discarded() || !batch.is_object() || !batch.contains("hits") ||
            !batch["hits"].is_array())
            return sendText(res, 400, "expected {\"hits\": [...]}");
        // A batch is counted only once its shape is valid. An empty "hits" array still counts as
        // one batch with zero hits.
        service.counters().analyticsBatches++;
        service.counters().analyticsHits += batch["hits"].size();
        res.status = 204;
    });
}

} // namespace demo

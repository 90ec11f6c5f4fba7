#pragma once
// The podcast service: each channel's programmes as podcast programmes, with a new episode every
// week, the newest published this morning.

#include "demo/DemoLinks.hpp"

#include <nlohmann/json.hpp>
#include <optional>

namespace demo {

// Programme index of a channel ("Podcasts"); nothing for an unknown channel.
std::optional<nlohmann::json> podcastIndex(int stationId, const DemoLinks& links);
// One programme with its newest episodes ("Podcast"); nothing for an unknown programme id.
std::optional<nlohmann::json> podcastProgramme(int podcastId, size_t items, const DemoLinks& links,
                                               double now);
// The channel's newest episodes of all programmes, newest first ("PodcastItems").
std::optional<nlohmann::json> recentEpisodes(int stationId, size_t items, const DemoLinks& links, double now);

} // namespace demo

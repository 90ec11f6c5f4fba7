/*
 * Builds an on-air schedule and live streams for each channel in the current catalogue, then hands
 * itself to the three route groups, which reach these through its accessors.
 */
#include "demo/DemoService.hpp"

#include "demo/DemoNames.hpp"

namespace demo {

DemoService::DemoService(DemoConfig config, std::string baseUrl, std::string pagesUrl, std::string partnerUrl)
    : config_(std::move(config))
    , links_(std::move(baseUrl), clips_.extension(), std::move(pagesUrl), std::move(partnerUrl))
    , mp3Streams_(AudioEncoder::available(AudioFormat::Mp3))
    , video_(DemoVideo::make()) {
    for (const auto& channel : channels()) {
        schedules_.emplace(channel.id, OnAirSchedule(channel, config_.minutesPerElement));
        // The third field is the slug's stable hash, so the same channel gets the same value on
        // every run.
        MusicStyle style{channel.musicKey, channel.tempo, stableHash(channel.slug)};
        // Keys take the form "<slug>.<ext>", which stream() rebuilds for its lookups; every
        // channel gets an AAC stream.
        streams_.emplace(channel.slug + ".aac", std::make_shared<LiveStream>(style, AudioFormat::Aac));
        if (channel.mp3Distribution && mp3Streams_)
            streams_.emplace(channel.slug + ".mp3", std::make_shared<LiveStream>(style, AudioFormat::Mp3));
    }
}

const OnAirSchedule* DemoService::schedule(int stationId) const {
    auto it = schedules_.find(stationId);
    return it == schedules_.end() ? nullptr : &it->second;
}

std::shared_ptr<LiveStream> DemoService::stream(std::string_view channelSlug, std::string_view ext) const {
    // An unknown slug or extension, including mp3 for a channel without it, gives null.
    auto it = streams_.find(std::string(channelSlug) + "." + std::string(ext));
    return it == streams_.end() ? nullptr : it->second;
}

void DemoService::stopStreams() {
    // Shared pointers keep a stopped stream alive for any holder that still has it.
    for (auto& [name, stream] : streams_)
        stream->stop();
}

void DemoService::install(httplib::Server& server) {
    installDocumentRoutes(server, *this);
    installMediaRoutes(server, *this);
    installPeerRoutes(server, *this);
}

} // namespace demo

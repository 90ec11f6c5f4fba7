#pragma once
// What the routes of the demo broadcaster share: its settings, addresses, schedules, artwork, audio
// files and live streams.

#include "demo/Artwork.hpp"
#include "demo/AudioClips.hpp"
#include "demo/Counters.hpp"
#include "demo/DemoConfig.hpp"
#include "demo/DemoLinks.hpp"
#include "demo/DemoVideo.hpp"
#include "demo/LiveStream.hpp"
#include "demo/OnAirSchedule.hpp"

#include <map>
#include <memory>

namespace httplib {
class Server;
}

namespace demo {

class DemoService {
public:
    // pagesUrl, partnerUrl: the popup pages' own server and a partner's site ("": none; see DemoLinks).
    DemoService(DemoConfig config, std::string baseUrl, std::string pagesUrl = {},
                std::string partnerUrl = {});

    const DemoConfig& config() const { return config_; }
    const DemoLinks& links() const { return links_; }
    double now() const { return config_.clock(); }
    bool mp3Streams() const { return mp3Streams_; }
    const OnAirSchedule* schedule(int stationId) const;
    Artwork& artwork() { return artwork_; }
    AudioClips& clips() { return clips_; }
    // The video page's video, made at start; null without a VP8 encoder.
    const DemoVideo::Bytes& video() const { return video_; }
    Counters& counters() { return counters_; }
    // Null when the channel has no stream in that format.
    std::shared_ptr<LiveStream> stream(std::string_view channelSlug, std::string_view ext) const;
    void stopStreams();

    void install(httplib::Server& server);

private:
    DemoConfig config_;
    AudioClips clips_;
    DemoLinks links_;
    bool mp3Streams_;
    std::map<int, OnAirSchedule> schedules_;
    Artwork artwork_;
    Counters counters_;
    DemoVideo::Bytes video_;
    std::map<std::string, std::shared_ptr<LiveStream>, std::less<>> streams_; // "<slug>.<ext>"
};

void installDocumentRoutes(httplib::Server& server, DemoService& service);
void installMediaRoutes(httplib::Server& server, DemoService& service);
// The web pages alone (part of the media routes): what the pages' own server and a partner's serve.
void installPageRoutes(httplib::Server& server, DemoService& service, bool partner);
// The ad service, the attribution "/ping" and the analytics collector.
void installPeerRoutes(httplib::Server& server, DemoService& service);

} // namespace demo

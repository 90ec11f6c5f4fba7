#pragma once
// The headless client's podcast mode: lists a station's podcast programmes and recent episodes,
// and plays or downloads one of the recent episodes, on the real service, player and downloads.
// Main thread only.

#include "platform/RunLoop.hpp"
#include "podcasts/KRPodcastService.hpp"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

class PodcastClient : public std::enable_shared_from_this<PodcastClient> {
public:
    // episode numbers count from 1 in the listed order; 0: none. done gets the exit status.
    PodcastClient(std::int64_t stationId, int playEpisode, int downloadEpisode, std::FILE* out,
                  std::function<void(int status)> done);
    ~PodcastClient();

    void start();
    // Stops what still runs. False when a download was asked for and did not finish (said on a line):
    // the run then failed, whatever stopped it.
    bool stop();

private:
    void indexArrived(const KRPodcastChannelList& programmes);
    void episodesArrived(const KRPodcastItemList& episodes);
    void play(const KRPodcastItem& episode, const KRPodcastItemList& episodes);
    void download(const KRPodcastItem& episode);
    void finish(int status);
    void say(const std::string& line);

    std::int64_t stationId_;
    int playEpisode_;
    int downloadEpisode_;
    std::FILE* out_;
    std::function<void(int)> done_;
    std::shared_ptr<KRPodcastService> service_;
    platform::TimerHandle progressTimer_;
    int lastQuarter_ = -1;
    bool finished_ = false;
};

#pragma once
// The headless client: what a main screen does with the channel catalogue, the on-air updates and
// the live player, told as plain lines a person can follow on standard output.

#include "platform/NotificationCenter.hpp"
#include "radio/artist/KRArtistMetadataService.hpp"
#include "radio/catalogue/KRChannelInfo.hpp"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class HeadlessClient : public std::enable_shared_from_this<HeadlessClient> {
public:
    HeadlessClient(std::string wantedChannel, std::FILE* out);
    ~HeadlessClient();

    void start();
    // Drops the stream (joining its thread) and stops observing.
    void stop();

    const std::shared_ptr<KRChannelInfo>& selectedChannel() const { return selected_; }

private:
    void channelsArrived(const KRChannelList& channels);
    void channelsChanged(const KRChannelList& changed);
    void stateChanged(const platform::Notification& note);
    void showTimeline();
    void showArtist(const std::string& musicId);
    void say(const std::string& line);

    std::string wantedChannel_;
    std::FILE* out_;
    std::shared_ptr<KRChannelInfo> selected_;
    std::vector<std::string> shownTimeline_;
    platform::NotificationCenter::Token stateObserver_ = 0;
    std::unique_ptr<KRArtistMetadataService> artistService_;
};

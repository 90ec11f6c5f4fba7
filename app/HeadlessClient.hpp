#pragma once
// The headless client: what a main screen does with the channel catalogue, the on-air updates and
// the live player, told as plain lines a person can follow on standard output. Remote play/pause
// events (media keys, desktop media controls) go to the live player.

#include "platform/NotificationCenter.hpp"
#include "radio/artist/KRArtistMetadataService.hpp"
#include "radio/catalogue/KRChannelInfo.hpp"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class HeadlessClient : public std::enable_shared_from_this<HeadlessClient> {
public:
    HeadlessClient(std::string wantedChannel, std::FILE* out);
    ~HeadlessClient();

    // The channel the client plays from the list: the one named wanted, else the first; nullptr for
    // an empty list.
    static std::shared_ptr<KRChannelInfo> channelToPlay(const KRChannelList& channels,
                                                        std::string_view wanted);

    void start();
    // With a screen that picks the channels itself: only the stream's states and station are told.
    void startObserving();
    // Drops the stream (joining its thread) and stops observing.
    void stop();

    const std::shared_ptr<KRChannelInfo>& selectedChannel() const { return selected_; }
    const KRChannelList& channels() const { return channels_; }
    // The last "now playing" line and stream state told, empty before the first.
    const std::string& nowPlaying() const { return nowPlaying_; }
    const std::string& streamState() const { return streamState_; }
    // Plays another channel of the list.
    void select(const std::shared_ptr<KRChannelInfo>& channel);

    // Told on the main loop whenever something above changed (a window shows it).
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

private:
    void remoteEvent(const platform::Notification& note);
    void notifyChanged();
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
    KRChannelList channels_;
    std::string nowPlaying_;
    std::string streamState_;
    std::string toldStation_;
    std::function<void()> changed_;
    platform::NotificationCenter::Token stateObserver_ = 0;
    std::unique_ptr<KRArtistMetadataService> artistService_;
    platform::NotificationCenter::Token remoteObserver_ = 0;
};

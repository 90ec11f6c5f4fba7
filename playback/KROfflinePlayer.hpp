#pragma once
// The one on-demand player of the process: podcast episodes (on the web or downloaded), the audio
// clips of the info panel and the episodes a popup page asks for. For a podcast list it is also the
// channel provider of a virtual channel named "Podcast", whose timeline is the list the caller handed
// over in the playback context.
//
// Playback context (a dictionary, every key optional): "channelId" (integer, the list's identity and
// the virtual channel's id), "timeline" (entries of "title", "program", "imageUrl", "playing",
// "date", "stream", newest first), "title", "program".
//
// Only one player sounds at a time (KRPlaybackManager::soundAlone): playing content pauses the live
// radio, and the live radio stops this player when it starts. Failures and the end of an item are told to the
// status blocks as a stop, so no caller shows "playing" for content that does not play.
//
// Main thread only.

#include "media/MediaPlayer.hpp"
#include "platform/Value.hpp"
#include "playback/KRExclusivePlayer.hpp"
#include "radio/catalogue/KRChannelProviderProtocol.hpp"
#include "radio/catalogue/KRMainControllerDelegate.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class KROfflinePlayer : public KRChannelProviderProtocol, public KRExclusivePlayer {
public:
    using StatusBlock = std::function<void(bool stopped)>;
    // Posted on every change between playing, paused and stopped, with "state" in userInfo: one of
    // the texts below. Stopped: nothing to play (stopped, ended or failed).
    static constexpr std::string_view StatusChangedNotification = "KROfflinePlayerStatusChangedNotification";
    static constexpr std::string_view StatePlaying = "playing", StatePaused = "paused",
                                      StateStopped = "stopped";

    static KROfflinePlayer& sharedPlayer();
    // Tests: drops the shared instance (stopping what it plays).
    static void resetSharedPlayer();
    // Tests and the headless client: where the media player sends audio and which certificates it trusts.
    static void setPlayerOptions(media::MediaPlayer::Options options);
    // True when the shared player exists (so that the live radio need not make it).
    static bool exists();

    KROfflinePlayer();
    ~KROfflinePlayer() override;
    KROfflinePlayer(const KROfflinePlayer&) = delete;
    KROfflinePlayer& operator=(const KROfflinePlayer&) = delete;

    // Stops what plays, then plays url with context. Nothing plays without an address. Web addresses
    // must be http or https; a local file (a path or a file: address) plays only when it is one of
    // our finished downloads inside the documents folder. A refused address is logged and reported
    // like any other failure (lastError "refused address"), later, on the main loop.
    void playContentAtUrl(const std::optional<std::string>& url, platform::Dictionary context);
    // updateContext: first marks the entry with that stream as the playing one in the context.
    void playContentInContextWithUrl(const std::string& url, bool updateContext);
    bool isPlayingStream(std::string_view text) const;
    void resume();
    void pause();
    void togglePlayback();
    bool isPlaying() const;
    void stop();
    // KRExclusivePlayer: the live radio starts, this player stops.
    void giveWayToOtherPlayer() override { stop(); }
    // Seconds; NaN without content (and for the duration also while it is not known).
    double contentElapsed() const;
    double contentDuration() const;
    // Seeks to whole seconds and plays when paused.
    void setPlaybackPosition(double seconds);

    const std::shared_ptr<KRChannelInfo>& virtualChannel() const { return virtualChannel_; }
    const platform::Dictionary& contentInfo() const { return contentInfo_; }
    const std::string& currentStream() const { return currentStream_; }
    void setMainController(std::weak_ptr<KRMainControllerDelegate> controller) {
        mainController_ = std::move(controller);
    }
    void setItemStoppedBlock(StatusBlock block) { itemStoppedBlock_ = std::move(block); }
    void setPauseStatusChanged(StatusBlock block) { pauseStatusChanged_ = std::move(block); }
    // The last failure of the content that was played, empty when none.
    const std::string& lastError() const { return lastError_; }
    // Told when the content fails or ends, after the status blocks (the headless client).
    void setFinishedBlock(std::function<void(bool failed)> block) { finishedBlock_ = std::move(block); }

    // A copy of the context whose entry with that stream is marked playing.
    platform::Dictionary contextWithPlayingUrl(const std::string& text) const;
    void markTimelineAsPlayingForUrl(const std::string& text);

    // KRChannelProviderProtocol, for the virtual channel.
    void provideChannelList(ChannelListBlock) override {}
    std::optional<KRChannelList> channelList() const override { return std::nullopt; }
    void requestTimelineForChannel(const std::shared_ptr<KRChannelInfo>& channel,
                                   TimelineBlock completion) override;
    void subscribeToMetadataUpdates(UpdatedChannelsBlock) override {}
    ui::ImagePtr imageForChannelName(std::string_view) const override { return nullptr; }
    std::optional<std::string> channelNameForId(std::int32_t) const override { return "Podcast"; }
    void updateMetadataNow() override {}
    void requestPastElementsForChannel(const std::shared_ptr<KRChannelInfo>& channel,
                                       std::optional<platform::Moment> fromTime,
                                       TimelineBlock completion) override;

private:
    void tellStatus(bool stopped);
    void announce(std::string_view state);
    void itemFinished(bool failed);
    void refuse(const std::string& url);

    std::weak_ptr<KRMainControllerDelegate> mainController_;
    std::unique_ptr<media::MediaPlayer> player_;
    std::string_view announced_ = StateStopped;
    platform::Dictionary contentInfo_;
    std::shared_ptr<KRChannelInfo> virtualChannel_;
    std::string currentStream_;
    StatusBlock itemStoppedBlock_;
    StatusBlock pauseStatusChanged_;
    std::function<void(bool)> finishedBlock_;
    std::string lastError_;
    // Counts plays and stops, so that a refusal reported later is dropped once another play began.
    unsigned plays_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

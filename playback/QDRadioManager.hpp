#pragma once
// The one live radio player of the process. It holds the selected channel's stream address and
// name, owns at most one stream player at a time and reacts to that player's states. Pausing drops
// the player, so playing again always resumes at the live position. It is the live stream (type 0)
// of the playback registry and reports play time to analytics. When the catalogue moves the
// selected channel's stream, the new address replaces the old one, and a stream the listener wants
// to hear (playing, starting, or failed to start) starts again there. Main thread only.

#include "platform/NotificationCenter.hpp"
#include "platform/RunLoop.hpp"
#include "playback/KRExclusivePlayer.hpp"
#include "playback/KRPlaybackControllerDelegate.hpp"
#include "playback/LiveStreamPlayer.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QDRadioManager : public KRPlaybackControllerDelegate,
                       public KRExclusivePlayer,
                       public std::enable_shared_from_this<QDRadioManager> {
public:
    static QDRadioManager& sharedManager();
    // Tests: drops the shared instance (and its player) so the next sharedManager() makes a new one.
    static void resetSharedManager();
    // Tests: how players are made; nullptr restores the real stream player.
    static void setStreamerFactory(LiveStreamPlayer::Factory factory);

    // The stream request: the channel address with the client tag and "iOS" added to its query.
    static std::string streamRequestAddress(std::string_view streamUrl, std::string_view clientTag);

    QDRadioManager();
    ~QDRadioManager() override;
    QDRadioManager(const QDRadioManager&) = delete;
    QDRadioManager& operator=(const QDRadioManager&) = delete;

    // target: the inert fallback target (nothing reads it). A volume below 100 is applied to the
    // player; 100 or more leaves its volume as it is.
    void playRadioStreamWithAlarmFallback(const void* target, float volume);
    void pauseRadioStream();
    void toggleRadioStream();
    void setStationUrl(const std::string& url, const std::string& name);
    void destroyStreamer();
    void createStreamer();
    void attempStreamRecovery();

    bool isPlaying() const;
    bool hasStream() const { return streamer_ != nullptr; }
    bool paused() const { return paused_; }
    // Whether the radio is silent for good until the next play: paused by the listener, or its
    // stream has failed or ended (or none was made). A play button offers play then.
    bool pausedOrEnded() const;
    void setPaused(bool paused) { paused_ = paused; }
    const std::string& streamUrl() const { return streamUrl_; }
    const std::string& stationName() const { return stationName_; }
    const std::shared_ptr<LiveStreamPlayer>& streamer() const { return streamer_; }
    const std::function<void()>& pauseNotify() const { return pauseNotify_; }
    void setPauseNotify(std::function<void()> block) { pauseNotify_ = std::move(block); }

    // KRPlaybackControllerDelegate
    void requestPlay() override;
    void requestPause() override;
    int streamType() const override { return 0; }

    // KRExclusivePlayer: other content starts, the live radio pauses.
    void giveWayToOtherPlayer() override;

private:
    static constexpr float VolumeUnchanged = 100.0f;
    static constexpr platform::Seconds FailedPlayerTeardownDelay = 1.0;

    void playbackStateChanged(const std::shared_ptr<LiveStreamPlayer>& sender, vantor::State state);
    void streamAddressChanged(const platform::Notification& note);
    void applyVolume(float volume);
    void notifyPaused();
    // Drops player later on the main loop if it is still the current one.
    void scheduleTeardown(const std::shared_ptr<LiveStreamPlayer>& player, platform::Seconds delay);

    std::shared_ptr<LiveStreamPlayer> streamer_;
    std::string streamUrl_;
    std::string stationName_;
    bool paused_ = false;
    // From a play call until a pause: the listener wants sound, also while no player makes any.
    bool listening_ = false;
    std::function<void()> pauseNotify_;
    const void* fallbackTarget_ = nullptr;
    // The player whose end (failure or close) has been reacted to, so it is reacted to once.
    std::weak_ptr<LiveStreamPlayer> endedPlayer_;
};

#pragma once
// The black band beside the closed channel strip: what is on air (a marquee with artist and title
// or the programme, and a programme line), a banner for the kind of content (live, streamed podcast,
// recording) and the play / pause button of whatever plays. It names the lock-screen title and
// shows the playback registry's play states. Parts are placed on a design canvas that phones halve
// and tablets shift (resizeFrame). Main thread only.

#include "mainscreen/classic/KRScrollLabel.hpp"
#include "platform/Value.hpp"
#include "playback/KRPlaybackIndicatorDelegate.hpp"
#include "radio/ui/UIButtonWithBlock.hpp"
#include "ui/ImageView.hpp"

#include <memory>

class KRProgramInfo;

class KRChannelOverviewView : public ui::View, public KRPlaybackIndicatorDelegate {
public:
    // Builds the strip, then registers it with the live player and the playback registry (which
    // keeps it for the process).
    static std::shared_ptr<KRChannelOverviewView> make(const ui::Rect& frame);
    explicit KRChannelOverviewView(const ui::Rect& frame);
    std::string className() const override { return "KRChannelOverviewView"; }

    void updateWithProgramInfo(const KRProgramInfo& info, bool paused);
    void updateWithOfflineContext(const platform::Dictionary& context, bool offlinePlaying);
    void updateWithOnlineContext(const platform::Dictionary& context);

    // KRPlaybackIndicatorDelegate
    void indicateStreamIsPlaying() override { setPausedButtonState(true); }
    void indicateStreamIsPaused() override { setPausedButtonState(false); }
    // 0 live; 1 a streamed podcast (its banner shown); 2 a recording or a title only.
    int streamType() const override;
    std::string description() const override { return "KRChannelOverviewView"; }

    // YES shows "pause" (something plays), NO "play".
    void setPausedButtonState(bool playing);
    void buttonPressed();
    void controlLiveStream();
    void controlOfflineContent();

    // The design canvas in points of this screen.
    static ui::Rect resizeFrame(const ui::Rect& design);
    std::shared_ptr<ui::ImageView> positionImageView(const char* name, ui::Point design);

    const std::shared_ptr<KRScrollLabel>& currentTrackLabel() const { return currentTrackLabel_; }
    const std::shared_ptr<ui::Label>& currentProgramLabel() const { return currentProgramLabel_; }
    const std::shared_ptr<UIButtonWithBlock>& pauseButton() const { return pauseButton_; }
    const std::shared_ptr<ui::ImageView>& direkteBanner() const { return direkteIV_; }
    const std::shared_ptr<ui::ImageView>& podcastBanner() const { return podcastIV_; }
    const std::shared_ptr<ui::ImageView>& recordingBanner() const { return offlineIV_; }
    const std::shared_ptr<ui::ImageView>& openChannelImage() const { return openChannelImage_; }
    bool onlineIsPlaying() const { return onlineIsPlaying_; }
    bool offlineIsPlaying() const { return offlineIsPlaying_; }
    bool liveStream() const { return liveStream_; }
    bool showsPause() const { return showsPause_; }

private:
    void attach();
    void setTexts(const std::string& track, const std::string& program);
    void showLiveBanners();
    void publishTitle();

    std::shared_ptr<KRScrollLabel> currentTrackLabel_;
    std::shared_ptr<ui::Label> currentProgramLabel_;
    bool onlineIsPlaying_ = false;
    bool offlineIsPlaying_ = false;
    std::shared_ptr<UIButtonWithBlock> pauseButton_;
    bool liveStream_ = true;
    bool showsPause_ = false;
    std::shared_ptr<ui::ImageView> direkteIV_, podcastIV_, offlineIV_, openChannelImage_;
};

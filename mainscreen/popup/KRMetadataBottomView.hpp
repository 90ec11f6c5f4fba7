#pragma once
// The mini-player bar at the bottom of the drawer screen's popup: a close mark, three lines of what
// is playing and a play/pause button for the live radio or, in podcast mode, the on-demand player.
// It also sets the lock-screen title and artist. Main thread only.
//
// The blocks are set by the popup; they must hold it weakly (the popup holds this bar).

#include "mainscreen/timeline/KRNowPlayingDelegate.hpp"
#include "ui/Button.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"

#include <functional>

class KRMetadataBottomView : public ui::View, public KRNowPlayingDelegate {
public:
    static constexpr double ButtonSide = 44, TabletButtonSide = 88;

    // As made from the popup's layout file: configured, with its close mark, lines and button.
    static std::shared_ptr<KRMetadataBottomView> fromLayout(const ui::Rect& frame);
    explicit KRMetadataBottomView(const ui::Rect& frame = {});
    std::string className() const override { return "KRMetadataBottomView"; }
    void layoutSubviews() override;

    void updateWithProgramInfo(const KRProgramInfo& info, bool paused) override;
    void updatePodcastTime(const std::string& elapsed, const std::string& duration) override;
    void updateWithPodcastTitle(const std::string& title);
    void exitPodcastMode();
    void updatePlayPauseButton();
    void pauseButtonPressed();

    bool podcastMode() const { return podcastMode_; }
    const std::shared_ptr<ui::ImageView>& closeButton() const { return closeButton_; }
    const std::shared_ptr<ui::Label>& trackTitle() const { return trackTitle_; }
    const std::shared_ptr<ui::Label>& trackArtist() const { return trackArtist_; }
    const std::shared_ptr<ui::Label>& programTitle() const { return programTitle_; }
    const std::shared_ptr<ui::Button>& playPauseButton() const { return playPauseButton_; }
    // The name of the image the button shows ("play_btn_n" or "pause_btn_n").
    const std::string& playPauseImageName() const { return playPauseImageName_; }
    std::function<void()> onPauseButtonToggle;
    std::function<void()> shouldStopWebAudio;

private:
    void configure();
    void showLines(const std::string& title, const std::string& artist, const std::string& program);

    std::shared_ptr<ui::ImageView> closeButton_;
    std::shared_ptr<ui::Label> trackTitle_;
    std::shared_ptr<ui::Label> trackArtist_;
    std::shared_ptr<ui::Label> programTitle_;
    std::shared_ptr<ui::Button> playPauseButton_;
    std::string playPauseImageName_;
    bool podcastMode_ = false;
    std::shared_ptr<KRProgramInfo> onlineProgramInfo_;
};

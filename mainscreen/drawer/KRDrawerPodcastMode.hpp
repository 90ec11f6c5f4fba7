#pragma once
// Podcast mode on the drawer screen: an episode chosen on a popup page plays through the on-demand
// player with its own now-playing line, image, progress bar and return strip over a blurred strip,
// in place of the live titles and pages. The mode is kept as a state, Podcast from the moment the
// episode's views stand until closing brings the live screen back and, when asked, the radio.
//
// Made with std::make_shared (the views' blocks hold it weakly). Main thread only.

#include "mainscreen/drawer/KRDrawerOutlets.hpp"
#include "mainscreen/popup/KRPodcastBundle.hpp"
#include "mainscreen/popup/KRPopupBridge.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class KRContentImageView;
class KRNowPlayingView;
class KRPodcastBarView;
class KRPodcastTimelineView;

class KRDrawerPodcastMode : public std::enable_shared_from_this<KRDrawerPodcastMode> {
public:
    // What the mode needs of its screen.
    struct Hooks {
        std::function<ui::ViewPtr()> rootView;
        std::function<void()> updatePlayPauseButton;
        // The lock screen takes the newest page's picture (in podcast mode, the episode's).
        std::function<void()> updateNowPlayingManager;
        std::function<void(const std::string&)> openPopupViewWithUrl;
    };

    // What the screen shows: the live channel, or an episode.
    enum class Mode { Live, Podcast };

    KRDrawerPodcastMode(const KRDrawerOutlets& outlets, Hooks hooks);

    // A page's values: "path", "image", "url", "title" (percent-escaped) and "podcastId".
    void playPodcastWithProperties(const KRBridgeParameters& properties);
    void pausePodcastWithProperties(const std::optional<KRBridgeParameters>& properties);
    // Only web addresses play; the episode that plays already resumes.
    void playPodcastWithBundle(const std::shared_ptr<KRPodcastBundle>& bundle);
    void closePodcastAndPlayRadio(bool playRadio);

    Mode mode() const { return mode_; }
    bool isPodcastMode() const { return mode_ == Mode::Podcast; }
    const std::shared_ptr<KRPodcastBundle>& podcastBundle() const { return podcastBundle_; }
    const std::shared_ptr<KRNowPlayingView>& podcastNowPlaying() const { return podcastNowPlaying_; }
    const std::shared_ptr<KRContentImageView>& podcastContentView() const { return podcastContentView_; }
    const std::shared_ptr<KRPodcastTimelineView>& podcastTimelineView() const { return podcastTimelineView_; }
    const std::shared_ptr<KRPodcastBarView>& podcastPlayer() const { return podcastPlayer_; }
    const std::shared_ptr<ui::BlurView>& timelineBlurView() const { return timelineBlurView_; }

private:
    void resumeEpisode(const KRPodcastBundle& bundle);
    // The episode's views in place of the live titles and pages: the now-playing line, the image,
    // the strip and the bar.
    void showEpisode(ui::View& root, const KRPodcastBundle& bundle);
    void showEpisodeImage(ui::View& root, const KRPodcastBundle& bundle);
    void addInfoButton(const std::string& infoUrl);
    // The blurred strip with the episode's progress over the thumbnails.
    void showEpisodeStrip(ui::View& root);
    // The radio stops and the on-demand player plays the episode.
    void switchToEpisode(const KRPodcastBundle& bundle);
    void bringEpisodeForward(ui::View& root);

    const KRDrawerOutlets& outlets_;
    Hooks hooks_;
    Mode mode_ = Mode::Live;
    std::shared_ptr<KRPodcastBundle> podcastBundle_;
    std::shared_ptr<KRNowPlayingView> podcastNowPlaying_;
    std::shared_ptr<KRContentImageView> podcastContentView_;
    std::shared_ptr<KRPodcastTimelineView> podcastTimelineView_;
    std::shared_ptr<KRPodcastBarView> podcastPlayer_;
    std::shared_ptr<ui::BlurView> timelineBlurView_;
};

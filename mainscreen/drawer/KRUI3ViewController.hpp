#pragma once
// The drawer main screen: the selected channel's wallpaper and logo, its timeline in three coupled
// scrollers (content pages, titles, thumbnails) over one provider, a play/pause button and the
// slide-out channel drawer. It starts the first channel, follows channel picks and track changes,
// fetches older entries when a scroller is pulled past its start and keeps the lock-screen artwork
// on the newest page. Main thread only.
//
// The class is told in four sources: the screen's events (KRUI3ViewController.cpp), the timeline
// cycle (KRUI3ViewControllerTimeline.cpp), the view tree from the "drawer" layout file
// (KRUI3ViewControllerViews.cpp) and the controls (KRUI3ViewControllerControls.cpp). It hands work
// to collaborators with one job each: start-up and channel changes (KRDrawerChannelStage), the
// popup (KRDrawerPopupPresenter), podcast mode (KRDrawerPodcastMode), the top buttons
// (KRDrawerTopButtons), play/pause and remote events (KRDrawerPlayPause), the drawer's motion
// (KRDrawerMotion) and the fitting of the layout file to the screen (KRDrawerLayout). Callers and
// tests reach a collaborator's own calls through it (stage(), podcastMode(), popup(), ...).

#include "mainscreen/drawer/KRChannelTimelineModel.hpp"
#include "mainscreen/drawer/KRDrawerChannelStage.hpp"
#include "mainscreen/drawer/KRDrawerLayout.hpp"
#include "mainscreen/drawer/KRDrawerMotion.hpp"
#include "mainscreen/drawer/KRDrawerOutlets.hpp"
#include "mainscreen/drawer/KRDrawerPlayPause.hpp"
#include "mainscreen/drawer/KRDrawerPodcastMode.hpp"
#include "mainscreen/drawer/KRDrawerPopupPresenter.hpp"
#include "mainscreen/drawer/KRDrawerTopButtons.hpp"
#include "mainscreen/timeline/KRPastEntriesFetcher.hpp"
#include "mainscreen/timeline/KRTimelineRequest.hpp"
#include "platform/RunLoop.hpp"
#include "platform/Value.hpp"
#include "radio/catalogue/KRMainControllerDelegate.hpp"
#include "ui/ViewController.hpp"

#include <memory>
#include <optional>

class KRContentImageView;

class KRUI3ViewController : public ui::ViewController,
                            public KRMainControllerDelegate,
                            public KRDrawerOutlets {
public:
    // The lock-screen artwork is taken from the newest page once its picture had time to load.
    static constexpr platform::Seconds ArtworkDelay = 1.0;

    KRUI3ViewController();
    ~KRUI3ViewController() override;
    std::string className() const override { return "KRUI3ViewController"; }
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    ui::StatusBarStyle preferredStatusBarStyle() const override;

    // KRMainControllerDelegate
    void contentViewUpdateForChannelChange(std::shared_ptr<KRChannelInfo> channel) override;
    void contentViewUpdateForTrackChange(std::shared_ptr<KRChannelInfo> channel) override;
    void showPodcastPlayerWithSameChannel(bool) override {}
    void closePodcastPlayer() override { podcast_->closePodcastAndPlayRadio(true); }
    void showAdView(ui::ViewPtr, ui::Size) override {}
    void hideAdView() override {}
    std::optional<std::string> currentStationName() override;
    void closeChannelPicker() override { stage_->closeChannelPicker(); }

    // The collaborators.
    KRDrawerChannelStage& stage() const { return *stage_; }
    KRDrawerPopupPresenter& popup() const { return *popup_; }
    KRDrawerPodcastMode& podcastMode() const { return *podcast_; }
    KRDrawerTopButtons& topButtons() const { return *topButtons_; }
    KRDrawerPlayPause& playPause() const { return *playPause_; }

    void performChangeOfChannel(const std::shared_ptr<KRChannelInfo>& channel);

    // The timeline cycle.
    void performTrackUpdateForChannel(const std::shared_ptr<KRChannelInfo>& channel);
    void requestTimelineHistoryForChannel(const std::shared_ptr<KRChannelInfo>& channel);
    void requestTimelineHistoryForChannelInBackground(const std::shared_ptr<KRChannelInfo>& channel);
    void prepareUIForNewTimeline(const std::shared_ptr<KRTimeline>& timeline,
                                 const std::shared_ptr<KRChannelInfo>& channel);
    void updateTimelineView(const std::shared_ptr<KRTimeline>& timeline,
                            const std::optional<KRTimelineItemList>& pastElements);
    void doUpdateTimelineView(const std::shared_ptr<KRTimeline>& timeline,
                              const std::optional<KRTimelineItemList>& pastElements);
    void updateTimelineModel(const KRTimelineItemList& items);
    void updateNowPlayingManager();
    void requestMoreTimelineEntries();
    // The older entries of the channel that the answer brought and it did not hold.
    void mergePastEntries(const std::shared_ptr<KRChannelInfo>& channel, const KRTimelineItemList& fresh);
    int timelineUpdateCount() const { return timelineUpdateCount_; }
    bool historyRequestInFlight() const;

    // The popup shows a page; rotation follows it.
    void openPopupViewWithUrl(const std::string& url);
    bool shouldAutorotate() const override;
    unsigned supportedInterfaceOrientations() const override;

private:
    std::shared_ptr<KRUI3ViewController> self();
    std::weak_ptr<KRUI3ViewController> weakSelf();
    void scheduleNowPlayingArtwork();
    void applyNowPlayingArtwork();
    const std::shared_ptr<KRPastEntriesFetcher>& pastEntries();
    std::shared_ptr<KRChannelInfo> selectedChannel() const;
    bool isVirtualChannel(const std::shared_ptr<KRChannelInfo>& channel) const;

    KRTimelineRequest timelineRequest_;
    int timelineUpdateCount_ = 0;
    std::shared_ptr<KRPastEntriesFetcher> pastEntries_;
    // The newest page, kept until its artwork is taken for the lock screen.
    std::shared_ptr<KRContentImageView> artworkView_;
    platform::TimerHandle artworkTimer_;

    // The collaborators, made with the screen (they read its outlets).
    std::shared_ptr<KRDrawerPopupPresenter> popup_;
    std::shared_ptr<KRDrawerPodcastMode> podcast_;
    std::shared_ptr<KRDrawerTopButtons> topButtons_;
    std::unique_ptr<KRDrawerPlayPause> playPause_;
    KRDrawerLayout layout_{*this};
    std::shared_ptr<KRDrawerChannelStage> stage_;
};

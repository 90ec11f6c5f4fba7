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
// (KRDrawerMotion) and the fitting of the layout file to the screen (KRDrawerLayout). The public calls below
// that belong to a collaborator forward to it.

#include "mainscreen/drawer/KRChannelTimelineModel.hpp"
#include "mainscreen/drawer/KRDrawerChannelStage.hpp"
#include "mainscreen/drawer/KRDrawerLayout.hpp"
#include "mainscreen/drawer/KRDrawerMotion.hpp"
#include "mainscreen/drawer/KRDrawerOutlets.hpp"
#include "mainscreen/drawer/KRDrawerPlayPause.hpp"
#include "mainscreen/drawer/KRDrawerPodcastMode.hpp"
#include "mainscreen/drawer/KRDrawerPopupPresenter.hpp"
#include "mainscreen/drawer/KRDrawerTopButtons.hpp"
#include "mainscreen/drawer/KRPopoutChannelPicker.hpp"
#include "mainscreen/popup/KRPodcastBundle.hpp"
#include "mainscreen/timeline/KRPastEntriesFetcher.hpp"
#include "mainscreen/timeline/KRSynchronizedScrollManager.hpp"
#include "mainscreen/timeline/KRTimelineRequest.hpp"
#include "platform/RunLoop.hpp"
#include "platform/Value.hpp"
#include "radio/catalogue/KRMainControllerDelegate.hpp"
#include "ui/ActivityIndicator.hpp"
#include "ui/AppEvents.hpp"
#include "ui/GestureRecognizer.hpp"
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
    void closePodcastPlayer() override { closePodcastAndPlayRadio(true); }
    void applyBackgroundSkin() override {}
    void showAdView(ui::ViewPtr, ui::Size) override {}
    void hideAdView() override {}
    std::optional<std::string> currentStationName() override;
    void closeChannelPicker() override { stage_->closeChannelPicker(); }

    // Start-up and channel changes (see KRDrawerChannelStage).
    void createChannelPickerWithChannels(const KRChannelList& channels) {
        stage_->createChannelPickerWithChannels(channels);
    }
    void performChangeOfChannel(const std::shared_ptr<KRChannelInfo>& channel);
    void createTimelineForChannel(const std::shared_ptr<KRChannelInfo>& channel) {
        stage_->createTimelineForChannel(channel);
    }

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

    // The controls.
    void createTopButtonsForChannel(const std::shared_ptr<KRChannelInfo>& channel) {
        topButtons_->createTopButtonsForChannel(channel);
    }
    void openPopupViewWithUrl(const std::string& url);
    void closePopupView() { popup_->close(); }
    void playPodcastWithProperties(const KRBridgeParameters& properties) {
        podcast_->playPodcastWithProperties(properties);
    }
    void updatePlayPauseButton() { playPause_->updatePlayPauseButton(); }
    void closePodcastAndPlayRadio(bool playRadio) { podcast_->closePodcastAndPlayRadio(playRadio); }
    void openChannelPicker() { stage_->openChannelPicker(); }
    bool isChannelPickerOpen() const { return stage_->isChannelPickerOpen(); }
    void drawerOpenPressed() { openChannelPicker(); }
    void openRezazPopup() { topButtons_->openRezazPopup(); }
    void openPopupViewWithContentView(ui::ViewPtr view) { popup_->open(std::move(view), std::nullopt); }
    void playPodcastWithBundle(const std::shared_ptr<KRPodcastBundle>& bundle) {
        podcast_->playPodcastWithBundle(bundle);
    }
    void remoteControlReceivedWithEvent(ui::RemoteEvent event) {
        playPause_->remoteControlReceivedWithEvent(event);
    }
    bool shouldAutorotate() const override;
    unsigned supportedInterfaceOrientations() const override;
    bool canBecomeFirstResponder() const { return true; }

    // The popup (see KRDrawerPopupPresenter).
    using PopupState = KRDrawerPopupPresenter::State;
    static constexpr double PopupStepDuration = KRDrawerPopupPresenter::StepDuration;
    PopupState popupState() const { return popup_->state(); }
    // What the popup shows: a page address or a native view (the Speak Up panel's host).
    const std::optional<std::string>& popupUrl() const { return popup_->url(); }
    const ui::ViewPtr& popupAttachedView() const { return popup_->attachedView(); }
    const std::shared_ptr<KRDrawerMotion>& drawerMotion() { return stage_->drawerMotion(); }

    // Podcast mode (see KRDrawerPodcastMode).
    bool isPodcastMode() const { return podcast_->isPodcastMode(); }
    const std::shared_ptr<KRPodcastBundle>& podcastBundle() const { return podcast_->podcastBundle(); }
    const std::shared_ptr<KRNowPlayingView>& podcastNowPlaying() const {
        return podcast_->podcastNowPlaying();
    }
    const std::shared_ptr<KRContentImageView>& podcastContentView() const {
        return podcast_->podcastContentView();
    }
    const std::shared_ptr<KRPodcastTimelineView>& podcastTimelineView() const {
        return podcast_->podcastTimelineView();
    }
    const std::shared_ptr<KRPodcastBarView>& podcastPlayer() const { return podcast_->podcastPlayer(); }
    const std::shared_ptr<ui::BlurView>& timelineBlurView() const { return podcast_->timelineBlurView(); }

    const std::shared_ptr<ui::ActivityIndicator>& loadingIndicator() const {
        return stage_->loadingIndicator();
    }
    const std::shared_ptr<KRPopoutChannelPicker>& channelPicker() const { return stage_->channelPicker(); }
    const std::shared_ptr<KRChannelTimelineModel>& timelineModel() const { return stage_->timelineModel(); }
    const std::shared_ptr<KRSynchronizedScrollManager>& scrollManager() const {
        return stage_->scrollManager();
    }
    bool processingTimeline() const { return timelineRequest_.processing(); }
    bool ads() const { return stage_->ads(); }
    int timelineUpdateCount() const { return timelineUpdateCount_; }
    bool historyRequestInFlight() const;

private:
    std::shared_ptr<KRUI3ViewController> self();
    std::weak_ptr<KRUI3ViewController> weakSelf();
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

#pragma once
// The drawer main screen: the selected channel's wallpaper and logo, its timeline in three coupled
// scrollers (content pages, titles, thumbnails) over one provider, a play/pause button and the
// slide-out channel drawer. It starts the first channel, follows channel picks and track changes,
// fetches older entries when a scroller is pulled past its start and keeps the lock-screen artwork
// on the newest page. Main thread only.
//
// The class is told in four sources: start-up and channel changes (KRUI3ViewController.cpp), the
// timeline cycle (KRUI3ViewControllerTimeline.cpp), the view tree (KRUI3ViewControllerViews.cpp)
// and the controls (KRUI3ViewControllerControls.cpp: top buttons, drawer motion, popup, podcast
// mode, play/pause and remote events).

#include "mainscreen/drawer/KRChannelTimelineModel.hpp"
#include "mainscreen/drawer/KRMetadataBottomView.hpp"
#include "mainscreen/drawer/KRPopoutChannelPicker.hpp"
#include "mainscreen/drawer/KRWallpaperView.hpp"
#include "mainscreen/timeline/KRContentContainerView.hpp"
#include "mainscreen/timeline/KRContentTitleView.hpp"
#include "mainscreen/timeline/KRSynchronizedScrollManager.hpp"
#include "mainscreen/timeline/KRTimelineContainerView.hpp"
#include "platform/RunLoop.hpp"
#include "platform/Value.hpp"
#include "radio/ui/KRMainControllerDelegate.hpp"
#include "ui/ActivityIndicator.hpp"
#include "ui/BlurView.hpp"
#include "ui/Button.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/ImageView.hpp"
#include "ui/ViewController.hpp"

#include <memory>
#include <optional>

class KRContentImageView;

class KRUI3ViewController : public ui::ViewController, public KRMainControllerDelegate {
public:
    static constexpr double ShortPhoneHeight = 480;
    static constexpr double ShortPhoneContentReduction = 88;
    static constexpr double ShortPhoneTitleHeight = 57;
    static constexpr double LoadingIndicatorSide = 80;
    // The lock-screen artwork is taken from the newest page once its picture had time to load.
    static constexpr platform::Seconds ArtworkDelay = 1.0;
    // An older-entries request that has not answered by then is given up: its spinner stops and the
    // next pull asks again. The service never answers a failed request.
    static constexpr platform::Seconds HistoryRequestTimeout = 20.0;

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
    void closePodcastPlayer() override;
    void applyBackgroundSkin() override {}
    void showAdView(ui::ViewPtr, ui::Size) override {}
    void hideAdView() override {}
    std::optional<std::string> currentStationName() override;
    void closeChannelPicker() override;

    // Start-up and channel changes.
    void createChannelPickerWithChannels(const KRChannelList& channels);
    void prepareUI();
    void addProgressIndicator();
    void revealUI();
    bool defaultContentIsLight() const { return true; }
    bool currentContentIsLight() const { return defaultContentIsLight(); }
    void performChangeOfChannel(const std::shared_ptr<KRChannelInfo>& channel);
    void createTimelineForChannel(const std::shared_ptr<KRChannelInfo>& channel);
    void createAdSpace();
    void loadLogoForChannel(const KRChannelInfo& channel);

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
    void mergePastElementsForTimeline(const std::shared_ptr<KRTimeline>& timeline,
                                      const std::shared_ptr<KRChannelInfo>& channel);

    // The controls.
    void createTopButtonsForChannel(const std::shared_ptr<KRChannelInfo>& channel);
    void openPopupViewWithUrl(const std::string& url);
    void closePopupView();
    void playPodcastWithProperties(const platform::Dictionary& properties);
    void pausePodcastWithProperties(const platform::Dictionary& properties);
    void updatePlayPauseButton();
    void closePodcastAndPlayRadio(bool playRadio);
    void channelImageTapped(ui::GestureRecognizer& recognizer);
    void channelIconPanned(ui::GestureRecognizer& recognizer);
    void topButtonsTapped(ui::GestureRecognizer& recognizer);
    void menuCaptureViewDragged(ui::GestureRecognizer& recognizer);
    void pauseButtonPressed();
    void enableRemoteControl();
    void openChannelPicker();
    bool isChannelPickerOpen() const;

    // Outlets: the view tree holds them.
    std::weak_ptr<KRWallpaperView> wallpaperView;
    std::weak_ptr<ui::ImageView> channelImageView;
    std::weak_ptr<ui::ImageView> drawerOpenImage;
    std::weak_ptr<ui::View> channelButtonContainer;
    std::weak_ptr<KRContentTitleView> channelTitleView;
    std::weak_ptr<KRContentContainerView> contentContainer;
    std::weak_ptr<KRTimelineContainerView> timelineContainer;
    std::weak_ptr<ui::Button> pauseButton;
    std::weak_ptr<ui::View> popupContentView;
    std::weak_ptr<KRMetadataBottomView> bottomBar;
    std::weak_ptr<ui::BlurView> blurView;
    std::weak_ptr<ui::ImageView> overlayImage;
    // The constant of the title band's height; the band follows it.
    double channelTitleHeightConstraint = 0;

    const std::shared_ptr<ui::ActivityIndicator>& loadingIndicator() const { return loadingIndicator_; }
    const std::shared_ptr<KRPopoutChannelPicker>& channelPicker() const { return channelPicker_; }
    const std::shared_ptr<KRChannelTimelineModel>& timelineModel() const { return timelineModel_; }
    const std::shared_ptr<KRSynchronizedScrollManager>& scrollManager() const { return scrollManager_; }
    bool processingTimeline() const { return processingTimeline_; }
    bool ads() const { return ads_; }
    int timelineUpdateCount() const { return timelineUpdateCount_; }
    bool historyRequestInFlight() const { return historyRequest_.has_value(); }

private:
    struct HistoryRequest {
        unsigned id = 0;
        std::weak_ptr<KRChannelInfo> channel;
        platform::TimerHandle timeout;
    };

    std::shared_ptr<KRUI3ViewController> self();
    std::weak_ptr<KRUI3ViewController> weakSelf();
    void channelListProvided(const std::optional<KRChannelList>& channels);
    void endHistoryRequest();
    void applyNowPlayingArtwork();
    void historyAnswered(unsigned id, const std::shared_ptr<KRChannelInfo>& channel,
                         const std::shared_ptr<KRTimeline>& timeline);
    std::shared_ptr<KRChannelInfo> selectedChannel() const;
    bool isVirtualChannel(const std::shared_ptr<KRChannelInfo>& channel) const;

    std::shared_ptr<ui::ActivityIndicator> loadingIndicator_;
    std::shared_ptr<KRPopoutChannelPicker> channelPicker_;
    std::shared_ptr<KRChannelTimelineModel> timelineModel_;
    std::shared_ptr<KRSynchronizedScrollManager> scrollManager_;
    bool processingTimeline_ = false;
    int timelineUpdateCount_ = 0;
    bool ads_ = false;
    ui::Point channelDragStartPoint_;
    std::optional<HistoryRequest> historyRequest_;
    unsigned historyRequestCount_ = 0;
    // The newest page, kept until its artwork is taken for the lock screen.
    std::shared_ptr<KRContentImageView> artworkView_;
    platform::TimerHandle artworkTimer_;
};

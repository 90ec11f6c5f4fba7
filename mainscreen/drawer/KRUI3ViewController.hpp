#pragma once
// The drawer main screen: the selected channel's wallpaper and logo, its timeline in three coupled
// scrollers (content pages, titles, thumbnails) over one provider, a play/pause button and the
// slide-out channel drawer. It starts the first channel, follows channel picks and track changes,
// fetches older entries when a scroller is pulled past its start and keeps the lock-screen artwork
// on the newest page. Main thread only.
//
// The class is told in four sources: start-up and channel changes (KRUI3ViewController.cpp), the
// timeline cycle (KRUI3ViewControllerTimeline.cpp), the view tree from the "drawer" layout file
// (KRUI3ViewControllerViews.cpp)
// and the controls (KRUI3ViewControllerControls.cpp: top buttons, drawer motion, popup, podcast
// mode, play/pause and remote events).

#include "mainscreen/drawer/KRChannelTimelineModel.hpp"
#include "mainscreen/drawer/KRDrawerMotion.hpp"
#include "mainscreen/drawer/KRPopoutChannelPicker.hpp"
#include "mainscreen/drawer/KRWallpaperView.hpp"
#include "mainscreen/popup/KRMetadataBottomView.hpp"
#include "mainscreen/popup/KRPodcastBundle.hpp"
#include "mainscreen/popup/KRPopupContentView.hpp"
#include "mainscreen/timeline/KRContentContainerView.hpp"
#include "mainscreen/timeline/KRContentTitleView.hpp"
#include "mainscreen/timeline/KRPastEntriesFetcher.hpp"
#include "mainscreen/timeline/KRSynchronizedScrollManager.hpp"
#include "mainscreen/timeline/KRTimelineContainerView.hpp"
#include "mainscreen/timeline/KRTimelineRequest.hpp"
#include "platform/RunLoop.hpp"
#include "platform/Value.hpp"
#include "radio/ui/KRMainControllerDelegate.hpp"
#include "ui/ActivityIndicator.hpp"
#include "ui/AppEvents.hpp"
#include "ui/BlurView.hpp"
#include "ui/Button.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/ImageView.hpp"
#include "ui/ViewController.hpp"

#include <memory>
#include <optional>

class KRContentImageView;
class KRNowPlayingView;
class KRPodcastBarView;
class KRPodcastTimelineView;
class UIButtonWithBlock;

class KRUI3ViewController : public ui::ViewController, public KRMainControllerDelegate {
public:
    static constexpr double ShortPhoneHeight = 480;
    static constexpr double ShortPhoneContentReduction = 88;
    static constexpr double ShortPhoneTitleHeight = 57;
    static constexpr double LoadingIndicatorSide = 80;
    // The top buttons' titles lie in this band of their row (tablets: lower and taller); on a
    // tablet the row grows to hold it.
    static constexpr double ButtonTitleY = 30, ButtonTitleHeight = 20;
    static constexpr double TabletButtonTitleY = 64, TabletButtonTitleHeight = 40;
    // A tablet's title lines and thumbnails are twice a phone's, and so are the bands that hold
    // them: the thumbnail strip lies at the bottom from here (where podcast mode lays its return
    // strip), and the play button beside the progress bar of podcast mode.
    static constexpr double TabletTimelineY = 784, TabletPauseButtonY = 690;
    // The lock-screen artwork is taken from the newest page once its picture had time to load.
    static constexpr platform::Seconds ArtworkDelay = 1.0;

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
    // The title band and the thumbnail strip at twice a phone's height, the pages between them.
    void layOutTabletBands();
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
    // The older entries of the channel that the answer brought and it did not hold.
    void mergePastEntries(const std::shared_ptr<KRChannelInfo>& channel, const KRTimelineItemList& fresh);

    // The controls.
    void createTopButtonsForChannel(const std::shared_ptr<KRChannelInfo>& channel);
    void openPopupViewWithUrl(const std::string& url);
    void closePopupView();
    void playPodcastWithProperties(const KRBridgeParameters& properties);
    void pausePodcastWithProperties(const std::optional<KRBridgeParameters>& properties);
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
    void menuCaptureViewTapped(ui::GestureRecognizer& recognizer);
    void drawerOpenPressed() { openChannelPicker(); }
    void setMainPageAlpha(double alpha);
    std::shared_ptr<UIButtonWithBlock> addButtonToContainer(ui::View& container, double x, ui::Size size,
                                                            const std::string& title,
                                                            const std::string& icon);
    void openRezazPopup();
    void openPopupViewWithContentView(ui::ViewPtr view);
    void openPopupViewWithContentViewOrUrl(ui::ViewPtr view, std::optional<std::string> url);
    void playPodcastWithBundle(const std::shared_ptr<KRPodcastBundle>& bundle);
    void remoteControlReceivedWithEvent(ui::RemoteEvent event);
    bool shouldAutorotate() const override;
    unsigned supportedInterfaceOrientations() const override;
    bool canBecomeFirstResponder() const { return true; }

    // The popup: hidden, opening (two 0.4 s steps), shown, closing (two steps). An opening asked for
    // while the popup opens or shows only changes what it shows; one asked for while it closes
    // follows when the closing has ended.
    enum class PopupState { Hidden, Opening, Shown, Closing };
    static constexpr double PopupStepDuration = 0.4;
    PopupState popupState() const { return popupState_; }
    // What the popup shows: a page address or a native view (the Speak Up panel's host).
    const std::optional<std::string>& popupUrl() const { return popupUrl_; }
    const ui::ViewPtr& popupAttachedView() const { return popupView_; }
    const std::shared_ptr<KRDrawerMotion>& drawerMotion();

    // Podcast mode: on exactly while podcastPlayer() exists.
    bool isPodcastMode() const { return podcastPlayer_ != nullptr; }
    const std::shared_ptr<KRPodcastBundle>& podcastBundle() const { return podcastBundle_; }
    const std::shared_ptr<KRNowPlayingView>& podcastNowPlaying() const { return podcastNowPlaying_; }
    const std::shared_ptr<KRContentImageView>& podcastContentView() const { return podcastContentView_; }
    const std::shared_ptr<KRPodcastTimelineView>& podcastTimelineView() const { return podcastTimelineView_; }
    const std::shared_ptr<KRPodcastBarView>& podcastPlayer() const { return podcastPlayer_; }
    const std::shared_ptr<ui::BlurView>& timelineBlurView() const { return timelineBlurView_; }

    // Outlets: the view tree holds them.
    std::weak_ptr<KRWallpaperView> wallpaperView;
    std::weak_ptr<ui::ImageView> channelImageView;
    std::weak_ptr<ui::ImageView> drawerOpenImage;
    std::weak_ptr<ui::View> channelButtonContainer;
    std::weak_ptr<KRContentTitleView> channelTitleView;
    std::weak_ptr<KRContentContainerView> contentContainer;
    std::weak_ptr<KRTimelineContainerView> timelineContainer;
    std::weak_ptr<ui::Button> pauseButton;
    std::weak_ptr<KRPopupContentView> popupContentView;
    std::weak_ptr<ui::View> channelControllerView;
    std::weak_ptr<ui::BlurView> blurView;
    std::weak_ptr<ui::ImageView> overlayImage;
    // The constant of the title band's height; the band follows it.
    double channelTitleHeightConstraint = 0;
    // The popup's constants (points): opening lowers the overlay image and the thumbnail strip
    // (bottom constants -160) and keeps the bar out of sight (-45, the page reaching 45 further)
    // until the panel fades in. applyPopupConstraints() places the views by them.
    static constexpr double PopupLowering = 160, PopupBarHeight = 45;
    double overlayImageBottomConstraint = 0;
    double timelineBottomConstraint = 0;
    double timelineSpacerConstaint = 0;
    double popupBottomBarConstraint = 0;
    double popupBottomContentSpacer = 0;
    void applyPopupConstraints();

    // The popup's bottom bar: the drawer's now-playing view.
    std::shared_ptr<KRMetadataBottomView> bottomBar() const;
    const std::shared_ptr<ui::ActivityIndicator>& loadingIndicator() const { return loadingIndicator_; }
    const std::shared_ptr<KRPopoutChannelPicker>& channelPicker() const { return channelPicker_; }
    const std::shared_ptr<KRChannelTimelineModel>& timelineModel() const { return timelineModel_; }
    const std::shared_ptr<KRSynchronizedScrollManager>& scrollManager() const { return scrollManager_; }
    bool processingTimeline() const { return timelineRequest_.processing(); }
    bool ads() const { return ads_; }
    int timelineUpdateCount() const { return timelineUpdateCount_; }
    bool historyRequestInFlight() const;

private:
    std::shared_ptr<KRUI3ViewController> self();
    std::weak_ptr<KRUI3ViewController> weakSelf();
    void channelListProvided(const std::optional<KRChannelList>& channels);
    void applyNowPlayingArtwork();
    const std::shared_ptr<KRPastEntriesFetcher>& pastEntries();
    std::shared_ptr<KRChannelInfo> selectedChannel() const;
    bool isVirtualChannel(const std::shared_ptr<KRChannelInfo>& channel) const;

    std::shared_ptr<ui::ActivityIndicator> loadingIndicator_;
    std::shared_ptr<KRPopoutChannelPicker> channelPicker_;
    std::shared_ptr<KRChannelTimelineModel> timelineModel_;
    std::shared_ptr<KRSynchronizedScrollManager> scrollManager_;
    KRTimelineRequest timelineRequest_;
    int timelineUpdateCount_ = 0;
    bool ads_ = false;
    ui::Point channelDragStartPoint_;
    std::shared_ptr<KRPastEntriesFetcher> pastEntries_;
    // The newest page, kept until its artwork is taken for the lock screen.
    std::shared_ptr<KRContentImageView> artworkView_;
    platform::TimerHandle artworkTimer_;

    // The controls.
    void showPopupContent();
    void finishPopupClosing();
    std::optional<ui::Rect> overlayRestFrame_, timelineRestFrame_;
    std::shared_ptr<KRDrawerMotion> drawerMotion_;
    PopupState popupState_ = PopupState::Hidden;
    std::optional<std::string> popupUrl_;
    ui::ViewPtr popupView_;
    std::optional<std::pair<ui::ViewPtr, std::optional<std::string>>> pendingPopup_;
    std::shared_ptr<KRPodcastBundle> podcastBundle_;
    std::shared_ptr<KRNowPlayingView> podcastNowPlaying_;
    std::shared_ptr<KRContentImageView> podcastContentView_;
    std::shared_ptr<KRPodcastTimelineView> podcastTimelineView_;
    std::shared_ptr<KRPodcastBarView> podcastPlayer_;
    std::shared_ptr<ui::BlurView> timelineBlurView_;
};

#pragma once
// The classic main screen: the channel strip on top, a band of large pages over the thumbnail strip
// in the middle, and the toolbar at the bottom. It starts the catalogue and the live stream (through
// the channel strip); refreshes the timeline on channel and track changes; fetches past entries when
// the strip reaches its oldest end; and answers the main-controller protocol. The network watch, the
// ad space, the podcast bar's host, the loading cover, the Speak Up presenter and the remote events
// are collaborators of its own. Main thread only: the image queue's operations hand their work back
// to the main loop.

#include "mainscreen/classic/KRChannelPicker.hpp"
#include "mainscreen/classic/KRClassicAdSpace.hpp"
#include "mainscreen/classic/KRClassicChangeFade.hpp"
#include "mainscreen/classic/KRClassicInterface.hpp"
#include "mainscreen/classic/KRClassicLoadingCover.hpp"
#include "mainscreen/classic/KRClassicRemoteEvents.hpp"
#include "mainscreen/classic/KRClassicSpeakUpPresenter.hpp"
#include "mainscreen/classic/KRClassicToolbar.hpp"
#include "mainscreen/classic/KRScrollerSync.hpp"
#include "mainscreen/classic/KRTimelineContainer.hpp"
#include "mainscreen/timeline/KRContentImageView.hpp"
#include "mainscreen/timeline/KRPastEntriesFetcher.hpp"
#include "mainscreen/timeline/KRTimelineRequest.hpp"
#include "platform/NotificationCenter.hpp"
#include "radio/catalogue/KRChannelProviderProtocol.hpp"
#include "radio/images/KRImageQItem.hpp"
#include "radio/ui/KRMainControllerDelegate.hpp"
#include "ui/ActivityIndicator.hpp"
#include "ui/AlertView.hpp"
#include "ui/Button.hpp"
#include "ui/ImageView.hpp"
#include "ui/ViewController.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace net {
class NetworkMonitor;
}
class KRClassicNetworkWatch;
class KRClassicPodcastBarHost;
class KRPodcastPlayer;
class KRInfoPanelContext;
class KRSpeakUpViewController;

class KRViewController : public ui::ViewController,
                         public KRMainControllerDelegate,
                         public ui::ScrollViewDelegate,
                         public ui::GestureRecognizerDelegate {
public:
    // Fade and shrink of the views on channel and track changes.
    static constexpr double ChangeDuration = KRClassicChangeFade::Duration;
    static constexpr double AdFadeDuration = KRClassicAdSpace::FadeDuration;
    // Remote-control events as the platform numbers them.
    static constexpr int RemoteControlEventType = KRClassicRemoteEvents::RemoteControlEventType;
    static constexpr int RemotePlay = KRClassicRemoteEvents::RemotePlay;
    static constexpr int RemotePause = KRClassicRemoteEvents::RemotePause;

    // The views the interface description supplies.
    using Outlets = KRClassicInterface::Outlets;
    // The root of the screen and its outlets, laid out for the main screen's size.
    static Outlets makeInterface(ui::ViewPtr& root) { return KRClassicInterface::make(root); }

    KRViewController();
    ~KRViewController() override;
    std::string className() const override { return "KRViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // KRMainControllerDelegate
    void contentViewUpdateForChannelChange(std::shared_ptr<KRChannelInfo> channel) override;
    void contentViewUpdateForTrackChange(std::shared_ptr<KRChannelInfo> channel) override;
    void showPodcastPlayerWithSameChannel(bool sameChannel) override;
    void closePodcastPlayer() override;
    void applyBackgroundSkin() override;
    void showAdView(ui::ViewPtr adView, ui::Size withSize) override;
    void hideAdView() override;
    std::optional<std::string> currentStationName() override;

    // ScrollViewDelegate (the band, through the coupling)
    void scrollViewDidEndDecelerating(ui::ScrollView& view) override;
    // GestureRecognizerDelegate (the band's swipe)
    bool shouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;
    bool shouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override {
        return true;
    }

    void buildContentView();
    void createTimelineForChannel(const std::shared_ptr<KRChannelInfo>& channel);
    void requestTimelineHistoryForChannel(const std::shared_ptr<KRChannelInfo>& channel);
    void requestTimelineHistoryForChannelInBackground(const std::shared_ptr<KRChannelInfo>& channel);
    void updateTimelineView(const std::shared_ptr<KRTimeline>& timeline, const KRTimelineItemList& past);
    void updateBandScrollerWithTimeline(const KRTimelineItemList& items,
                                        const std::shared_ptr<KRChannelInfo>& channel);
    std::shared_ptr<KRContentImageView> viewForTimelineItem(const std::shared_ptr<KRTimelineItem>& item,
                                                            const ui::Rect& frame,
                                                            const std::shared_ptr<KRChannelInfo>& channel);
    void resetBandScroller();
    void addProgressIndicator();
    void revealUI();
    void createAdSpace();
    void updateContextForCurrentBandImage();
    void bandScrollerTapped(ui::GestureRecognizer& recognizer);
    void metadataSwipe(ui::GestureRecognizer& recognizer);
    void requestMoreTimelineEntries();
    // The older entries of the channel that an answer of `answered` entries brought and it did not hold.
    void mergePastEntries(const std::shared_ptr<KRChannelInfo>& channel, int answered,
                          const KRTimelineItemList& fresh);
    void networkUnreachable();
    void networkReachable();
    void startUpOffline();
    void remoteControlReceivedWithEvent(int type, int subtype);
    // Presents the Speak Up screen over this one for the selected channel.
    void speakUpButtonPressed();
    bool currentContentIsLight() const;

    // Tests: the toolbar to use in place of the real one (before the view loads), and the channel
    // provider (the catalogue by default).
    void setToolbar(std::shared_ptr<KRClassicToolbar> toolbar) { toolbar_ = std::move(toolbar); }
    void setChannelProvider(std::shared_ptr<KRChannelProviderProtocol> provider) {
        provider_ = std::move(provider);
    }

    const Outlets& outlets() const { return outlets_; }
    const std::shared_ptr<ui::ScrollView>& bandImageScroller() const { return bandImageScroller_; }
    const std::vector<std::shared_ptr<KRContentImageView>>& contentViews() const { return contentViews_; }
    const std::shared_ptr<KRChannelPicker>& channelPicker() const { return channelPicker_; }
    const std::shared_ptr<KRClassicToolbar>& toolbar() const { return toolbar_; }
    const std::shared_ptr<KRScrollerSync>& scrollerSync() const { return scrollerSync_; }
    std::shared_ptr<ui::ActivityIndicator> loadingIndicator() const;
    std::shared_ptr<KRPodcastPlayer> podcastPlayer() const;
    ui::ViewPtr adContainerView() const;
    std::shared_ptr<ui::AlertView> reconnectAlert() const;
    std::shared_ptr<net::NetworkMonitor> networkMonitor() const;
    const std::shared_ptr<KRSpeakUpViewController>& speakUpController() const {
        return speakUp_.controller();
    }
    std::shared_ptr<KRInfoPanelContext> currentContext() const { return currentContext_.lock(); }
    ui::Rect origContentFrame() const { return origContentFrame_; }
    int timelineUpdateCount() const { return timelineUpdateCount_; }
    bool needsReconnect() const;
    bool pausedOnUnreachability() const;
    bool adsStarted() const;
    bool pastElementsInFlight() const;

private:
    std::weak_ptr<KRViewController> weakSelf();
    // Runs fn with this controller on the main loop later, if it still exists then.
    void onMain(std::function<void(KRViewController&)> fn);
    void channelsProvided(const KRChannelList& channels);
    const std::shared_ptr<KRPastEntriesFetcher>& pastEntries();
    void timelineArrived(const std::shared_ptr<KRTimeline>& timeline,
                         const std::shared_ptr<KRChannelInfo>& channel);
    void queueRefresh(const std::shared_ptr<KRTimeline>& timeline,
                      const std::shared_ptr<KRChannelInfo>& channel);
    void startNetworkWatch();
    void setLockScreenArtwork();

    Outlets outlets_;
    std::shared_ptr<ui::ScrollView> bandImageScroller_;
    double bandImageScrollerWidth_ = 0;
    std::vector<std::shared_ptr<KRContentImageView>> contentViews_;
    std::vector<ui::ViewPtr> pageShadows_;
    std::shared_ptr<KRScrollerSync> scrollerSync_;
    std::shared_ptr<KRClassicToolbar> toolbar_;
    std::shared_ptr<KRChannelPicker> channelPicker_;
    std::unique_ptr<KRClassicLoadingCover> loadingCover_;
    std::unique_ptr<KRClassicPodcastBarHost> podcastBar_;
    std::shared_ptr<KRClassicAdSpace> adSpace_;
    std::shared_ptr<KRClassicChangeFade> changeFade_;
    std::shared_ptr<KRClassicNetworkWatch> networkWatch_;
    KRClassicSpeakUpPresenter speakUp_;
    KRClassicRemoteEvents remoteEvents_;
    std::shared_ptr<KRChannelProviderProtocol> provider_;
    std::weak_ptr<KRInfoPanelContext> currentContext_;
    std::shared_ptr<ui::PanGestureRecognizer> swipe_;
    ui::Rect origContentFrame_;
    ui::Point swipeStartPoint_;
    int timelineUpdateCount_ = 0;
    KRTimelineRequest timelineRequest_;
    std::shared_ptr<KRPastEntriesFetcher> pastEntries_;
    // Bumped by every band reset: image work of an earlier channel's cycle is dropped.
    int bandGeneration_ = 0;
    // The loads this screen asked for: cancelled when it goes, so that none of them keeps loading
    // (and starting the loads queued behind it) for a screen that is gone.
    std::vector<std::shared_ptr<KRImageQItem>> imageLoads_;
};

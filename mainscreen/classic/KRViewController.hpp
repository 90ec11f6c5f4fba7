#pragma once
// The classic main screen: the channel strip on top, a band of large pages over the thumbnail strip
// in the middle, and the toolbar at the bottom. It starts the catalogue and the live stream (through
// the channel strip); refreshes the timeline on channel and track changes; fetches past entries when
// the strip reaches its oldest end; and answers the main-controller protocol. The network watch, the
// ad space, the podcast bar's host, the loading cover, the Speak Up presenter and the remote events
// are collaborators of its own, and so is the band pager (the band's pages, gestures and picture
// loads). Main thread only.

#include "mainscreen/classic/KRChannelPicker.hpp"
#include "mainscreen/classic/KRClassicAdSpace.hpp"
#include "mainscreen/classic/KRClassicBandPager.hpp"
#include "mainscreen/classic/KRClassicChangeFade.hpp"
#include "mainscreen/classic/KRClassicInterface.hpp"
#include "mainscreen/classic/KRClassicLoadingCover.hpp"
#include "mainscreen/classic/KRClassicRemoteEvents.hpp"
#include "mainscreen/classic/KRClassicSpeakUpPresenter.hpp"
#include "mainscreen/classic/KRScrollerSync.hpp"
#include "mainscreen/timeline/KRCatalogueUnavailableNotice.hpp"
#include "mainscreen/timeline/KRTimelineRequest.hpp"
#include "radio/catalogue/KRMainControllerDelegate.hpp"
#include "ui/ActivityIndicator.hpp"
#include "ui/AlertView.hpp"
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

class KRViewController : public ui::ViewController, public KRMainControllerDelegate {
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

    void buildContentView();
    void createTimelineForChannel(const std::shared_ptr<KRChannelInfo>& channel);
    void requestTimelineHistoryForChannel(const std::shared_ptr<KRChannelInfo>& channel);
    void requestTimelineHistoryForChannelInBackground(const std::shared_ptr<KRChannelInfo>& channel);
    void updateTimelineView(const std::shared_ptr<KRTimeline>& timeline, const KRTimelineItemList& past);
    void updateBandScrollerWithTimeline(const KRTimelineItemList& items,
                                        const std::shared_ptr<KRChannelInfo>& channel) {
        bandPager_->updateWithTimeline(items, channel);
    }
    void resetBandScroller() { bandPager_->reset(); }
    void addProgressIndicator();
    void revealUI();
    void createAdSpace();
    void requestMoreTimelineEntries();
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
    const std::shared_ptr<KRClassicBandPager>& bandPager() const { return bandPager_; }
    const std::shared_ptr<ui::ScrollView>& bandImageScroller() const { return bandPager_->scroller(); }
    const std::vector<std::shared_ptr<KRContentImageView>>& contentViews() const {
        return bandPager_->contentViews();
    }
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
    std::shared_ptr<KRInfoPanelContext> currentContext() const {
        return bandPager_ ? bandPager_->currentContext() : nullptr;
    }
    ui::Rect origContentFrame() const { return origContentFrame_; }
    int timelineUpdateCount() const { return bandPager_ ? bandPager_->timelineUpdateCount() : 0; }
    bool needsReconnect() const;
    bool pausedOnUnreachability() const;
    bool adsStarted() const;
    bool pastElementsInFlight() const { return bandPager_ && bandPager_->pastElementsInFlight(); }

private:
    std::weak_ptr<KRViewController> weakSelf();
    // Runs fn with this controller on the main loop later, if it still exists then.
    void onMain(std::function<void(KRViewController&)> fn);
    void channelsProvided(const KRChannelList& channels);
    void startNetworkWatch();
    // The strip and its coupling to the band.
    void attachStrip();

    Outlets outlets_;
    std::shared_ptr<KRClassicBandPager> bandPager_;
    std::shared_ptr<KRScrollerSync> scrollerSync_;
    std::shared_ptr<KRClassicToolbar> toolbar_;
    std::shared_ptr<KRChannelPicker> channelPicker_;
    std::unique_ptr<KRClassicLoadingCover> loadingCover_;
    std::unique_ptr<KRCatalogueUnavailableNotice> unavailableNotice_;
    std::unique_ptr<KRClassicPodcastBarHost> podcastBar_;
    std::shared_ptr<KRClassicAdSpace> adSpace_;
    std::shared_ptr<KRClassicChangeFade> changeFade_;
    std::shared_ptr<KRClassicNetworkWatch> networkWatch_;
    KRClassicSpeakUpPresenter speakUp_;
    KRClassicRemoteEvents remoteEvents_;
    std::shared_ptr<KRChannelProviderProtocol> provider_;
    ui::Rect origContentFrame_;
    KRTimelineRequest timelineRequest_;
};

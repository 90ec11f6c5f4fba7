// The classic screen's answers to the world: network loss and return, podcast mode, banner ads and
// remote play and pause.

#include "mainscreen/classic/ClassicMetrics.hpp"
#include "mainscreen/classic/KRPodcastPlayer.hpp"
#include "mainscreen/classic/KRViewController.hpp"
#include "platform/Log.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "playback/KRPlaybackManager.hpp"
#include "playback/QDRadioManager.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "radio/context/KRInfoPanelContext.hpp"
#include "radio/ui/UIButtonWithBlock.hpp"
#include "speakup/ui/KRSpeakUpViewController.hpp"
#include "ui/Animation.hpp"

namespace {

constexpr const char* SearchingTitle = "Søker etter nettverk...";
// The volume that leaves the stream's own volume as it is.
constexpr float UnchangedVolume = 1000.0f;

// The ad container's "Force close" button, on phones and tablets alike.
constexpr double ForceCloseY = 32, ForceCloseHeight = 30;

// The presented Speak Up screen's close button, in its top right corner.
constexpr double SpeakUpCloseSize = 30, SpeakUpCloseInset = 8;

double podcastBarHeight() {
    return classic::pick(57, 123);
}

} // namespace

void KRViewController::networkUnreachable() {
    platform::log("UNREACHABLE!");
    needsReconnect_ = true;
    auto& radio = QDRadioManager::sharedManager();
    if (radio.isPlaying()) {
        radio.pauseRadioStream();
        pausedOnUnreachability_ = false;
    } else if (!networkLost_) {
        // A repeated report of the same loss finds the stream it paused already silent; it must not
        // make the return forget to resume it.
        pausedOnUnreachability_ = true;
    }
    networkLost_ = true;
    showReconnectAlert();
}

void KRViewController::showReconnectAlert() {
    if (reconnectAlert_) return;
    if (channelPicker_) channelPicker_->showOnlineContentWithTitle(SearchingTitle);
    reconnectAlert_ = std::make_shared<ui::AlertView>(
        "Leter etter nettverk", "En internett-tilkobling er nødvendig for å streame direktesendt radio");
    auto weak = weakSelf();
    reconnectAlert_->setCancelButton("Ok", [weak] {
        if (auto self = weak.lock()) self->reconnectAlert_.reset();
    });
    reconnectAlert_->addButton("Gå til podcasts", [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->reconnectAlert_.reset();
        if (self->channelPicker_) self->channelPicker_->showOfflineContentWithTitle(SearchingTitle);
        self->toolbar_->selectButtonIndex(KRClassicToolbar::PodcastTab);
        self->toolbar_->setPodcastPage(KRClassicToolbar::DownloadsPage);
        self->toolbar_->forceToolbarToTop();
    });
    reconnectAlert_->show();
}

void KRViewController::startUpOffline() {
    platform::log("---> Channels loaded but network unreachable");
    if (channelPicker_) channelPicker_->updateChannelMetadata({});
    outlets_.onAirPanel->setAlpha(1);
    revealUI();
    showReconnectAlert();
}

void KRViewController::networkReachable() {
    platform::log("REACHABLE!");
    networkLost_ = false;
    if (!needsReconnect_) return;
    if (channelPicker_) channelPicker_->showOnlineProgramContent(pausedOnUnreachability_);
    // Every return restarts the stream that the last loss paused, with a fresh connection.
    if (!pausedOnUnreachability_) {
        auto& radio = QDRadioManager::sharedManager();
        radio.pauseRadioStream();
        radio.playRadioStreamWithAlarmFallback(nullptr, UnchangedVolume);
    }
    provider_->updateMetadataNow();
}

void KRViewController::showPodcastPlayerWithSameChannel(bool sameChannel) {
    auto& offline = KROfflinePlayer::sharedPlayer();
    auto virtualChannel = offline.virtualChannel();
    if (podcastPlayer_ && virtualChannel) {
        if (sameChannel) {
            const KRTimelineItemList items =
                virtualChannel->timeLine ? virtualChannel->timeLine->items : KRTimelineItemList{};
            outlets_.timelineContainer->updateTimeline(items);
            updateBandScrollerWithTimeline(items, nullptr);
            outlets_.timelineContainer->scrollToPlayingItem();
        } else {
            applyBackgroundSkin();
            resetBandScroller();
            createTimelineForChannel(virtualChannel);
            requestTimelineHistoryForChannel(virtualChannel);
        }
        if (channelPicker_) channelPicker_->showOfflineContent();
        return;
    }
    if (podcastPlayer_) {
        podcastPlayer_->removeFromSuperview();
        podcastPlayer_.reset();
    }
    const double barHeight = podcastBarHeight();
    // The band gives up the bar's height at its bottom, and the closed toolbar moves up with it:
    // the bar takes that room, just above the thumbnail strip. (The channel strip stands at the
    // top of this screen, so there is no room above it.)
    const ui::Rect strip = outlets_.timelinePanel->superview()->convertRectTo(outlets_.timelinePanel->frame(),
                                                                              outlets_.framedView.get());
    podcastPlayer_ = ui::make<KRPodcastPlayer>(
        ui::Rect(0, strip.y() - barHeight, outlets_.framedView->bounds().width(), barHeight));
    outlets_.framedView->addSubview(podcastPlayer_);
    KRPlaybackManager::sharedManager().makeStreamCurrent(podcastPlayer_);
    const ui::Rect content = outlets_.contentPanel->frame();
    platform::logf("Existing content frame = (%g, %g, %g, %g)", content.x(), content.y(), content.width(),
                   content.height());
    // The panel shrinks once per podcast mode: a bar that replaces another takes the same room.
    if (!podcastShrunk_) {
        outlets_.contentPanel->setFrame(
            {content.x(), content.y(), content.width(), content.height() - barHeight});
        podcastShrunk_ = true;
    }
    toolbar_->updateContentViewHeight(*outlets_.contentPanel);
    if (channelPicker_) channelPicker_->showOfflineContent();
    if (virtualChannel) {
        contentViewUpdateForChannelChange(virtualChannel);
        applyBackgroundSkin();
    }
}

void KRViewController::closePodcastPlayer() {
    if (!podcastPlayer_) return;
    podcastPlayer_->removeFromSuperview();
    podcastPlayer_.reset();
    outlets_.contentPanel->setFrame(origContentFrame_);
    podcastShrunk_ = false;
    toolbar_->updateContentViewHeight(*outlets_.contentPanel);
}

void KRViewController::createAdSpace() {
    if (ads_) return;
    ads_ = true;
    KRAdManager::sharedManager().launchAdManagerWithViewController(
        shared_from_this(), std::static_pointer_cast<KRMainControllerDelegate>(weakSelf().lock()));
    KRAdManager::actionCompleted();
}

void KRViewController::showAdView(ui::ViewPtr adView, ui::Size size) {
    if (!adView) return;
    const double Hh = classic::pick(KRAdManager::HeaderHeight, KRAdManager::HeaderHeightTablet);
    const ui::Rect panel = outlets_.contentPanel->frame();
    const double w = size.width, h = size.height;
    auto holder = ui::make<ui::View>(ui::Rect(0, Hh, w, h));
    adView->setFrame({0, 0, w, h});
    holder->addSubview(adView);
    const double x = (panel.width() - w) / 2;
    const double y = h <= panel.height() ? panel.y() + (panel.height() - (h + Hh)) / 2
                                         : panel.y() + panel.height() - (h + Hh);
    // One container at a time: a new ad replaces the one shown.
    if (adContainerView_) adContainerView_->removeFromSuperview();
    adContainerView_ = ui::make<ui::View>(ui::Rect(x, y, w, h + Hh));
    if (auto header = KRAdManager::sharedManager().adBanner()) adContainerView_->addSubview(header);
    // The same place on both devices; the holder, added after it, covers it where they overlap.
    auto forceClose = ui::make<UIButtonWithBlock>(ui::Rect(0, ForceCloseY, w, ForceCloseHeight));
    forceClose->setTitle("Force close");
    auto weak = weakSelf();
    forceClose->setActionBlock([weak] {
        if (auto self = weak.lock()) self->hideAdView();
    });
    adContainerView_->addSubview(forceClose);
    adContainerView_->addSubview(holder);
    outlets_.framedView->addSubview(adContainerView_);
}

void KRViewController::hideAdView() {
    auto container = adContainerView_;
    if (!container) return;
    auto weak = weakSelf();
    ui::animate(
        AdFadeDuration, [&] { container->setAlpha(0); },
        [weak, container](bool) {
            container->removeFromSuperview();
            auto self = weak.lock();
            if (self && self->adContainerView_ == container) self->adContainerView_.reset();
        });
}

void KRViewController::remoteControlReceivedWithEvent(int type, int subtype) {
    platform::log("---> VC Remote control event received");
    if (type != RemoteControlEventType) return;
    if (subtype == RemotePlay)
        KRPlaybackManager::sharedManager().playCurrentStream();
    else if (subtype == RemotePause)
        KRPlaybackManager::sharedManager().pauseCurrentStream();
}

void KRViewController::speakUpButtonPressed() {
    // One Speak Up screen at a time: a second press while it shows changes nothing.
    if (speakUpController_) {
        auto backing = speakUpController_->view()->superview();
        if (backing && backing->superview()) return;
    }
    // Contributions go up by FTP, never by mail, so no mail account is needed to send one.
    speakUpController_ = std::make_shared<KRSpeakUpViewController>();
    auto context = std::make_shared<KRInfoPanelContext>();
    if (auto channel = channelPicker_ ? channelPicker_->selectedChannel() : nullptr) {
        context->channelId = channel->channelId;
        context->channelName = channel->channelName;
    }
    speakUpController_->setContext(context);
    auto screen = speakUpController_->view();
    const double origin = KRSpeakUpViewController::PresentedOrigin.x;
    const ui::Size size = screen->bounds().size;
    // As wide as this screen less the margin on both sides, as the presented position has on the left.
    screen->setFrame({screen->frame().origin, {view()->bounds().width() - 2 * origin, size.height}});
    speakUpController_->presentControllerInController(shared_from_this());
    auto backing = screen->superview();
    if (!backing) return;
    // The presented screen covers this one until the listener closes it.
    const double closeSize = classic::pick(SpeakUpCloseSize, 2 * SpeakUpCloseSize);
    const ui::Rect at = screen->frame();
    auto close = ui::make<ui::Button>(ui::Rect(at.maxX() - closeSize - SpeakUpCloseInset,
                                               at.y() + SpeakUpCloseInset, closeSize, closeSize));
    close->setImage(ui::Image::named("lukkBar"));
    std::weak_ptr<KRSpeakUpViewController> weak = speakUpController_;
    close->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto presented = weak.lock()) presented->closeButonPressed();
    });
    backing->addSubview(close);
}

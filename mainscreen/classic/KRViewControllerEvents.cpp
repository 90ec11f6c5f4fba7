// The classic screen's answers to the world, each handed to the collaborator that keeps it:
// network loss and return, podcast mode, banner ads, remote play and pause, and the Speak Up button.

#include "mainscreen/classic/KRClassicAdSpace.hpp"
#include "mainscreen/classic/KRClassicNetworkWatch.hpp"
#include "mainscreen/classic/KRClassicPodcastBarHost.hpp"
#include "mainscreen/classic/KRPodcastPlayer.hpp"
#include "mainscreen/classic/KRViewController.hpp"
#include "platform/Log.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "ui/AlertView.hpp"

// The hooks hold the controller only weakly, so the watch never keeps it alive, and each hook does
// nothing once the controller is gone. The watch must exist before networkUnreachable,
// networkReachable or startUpOffline run, because those three use networkWatch_ without a null
// check.
void KRViewController::startNetworkWatch() {
    auto weak = weakSelf();
    KRClassicNetworkWatch::Hooks hooks;
    hooks.showSearching = [weak] {
        auto self = weak.lock();
        if (self && self->channelPicker_)
            self->channelPicker_->showOnlineContentWithTitle(KRClassicNetworkWatch::SearchingTitle);
    };
    // Moving to downloads needs the toolbar, which is used unchecked, while the picker may be
    // absent. The podcast tab is selected before its downloads page is set, and the toolbar is
    // then raised so that page is in view.
    hooks.goToDownloads = [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (self->channelPicker_)
            self->channelPicker_->showOfflineContentWithTitle(KRClassicNetworkWatch::SearchingTitle);
        self->toolbar_->selectButtonIndex(KRClassicToolbar::PodcastTab);
        self->toolbar_->setPodcastPage(KRClassicToolbar::DownloadsPage);
        self->toolbar_->forceToolbarToTop();
    };
    hooks.showOnline = [weak](bool streamWasSilent) {
        auto self = weak.lock();
        if (self && self->channelPicker_) self->channelPicker_->showOnlineProgramContent(streamWasSilent);
    };
    // The provider is used unchecked, so this hook needs one set by the time the watch calls it.
    hooks.refreshMetadata = [weak] {
        if (auto self = weak.lock()) self->provider_->updateMetadataNow();
    };
    networkWatch_ = std::make_shared<KRClassicNetworkWatch>(std::move(hooks));
}

void KRViewController::networkUnreachable() {
    networkWatch_->networkUnreachable();
}

void KRViewController::networkReachable() {
    networkWatch_->networkReachable();
}

// The picker gets an empty metadata list, since none can be fetched offline. The on-air panel is
// made fully opaque and the screen is revealed before the reconnect alert is shown.
void KRViewController::startUpOffline() {
    platform::log("---> Channels loaded but network unreachable");
    if (channelPicker_) channelPicker_->updateChannelMetadata({});
    outlets_.onAirPanel->setAlpha(1);
    revealUI();
    networkWatch_->showReconnectAlert();
}

// Before startNetworkWatch has run, this accessor and the three after it answer null or false
// instead of failing.
std::shared_ptr<ui::AlertView> KRViewController::reconnectAlert() const {
    return networkWatch_ ? networkWatch_->reconnectAlert() : nullptr;
}

std::shared_ptr<net::NetworkMonitor> KRViewController::networkMonitor() const {
    return networkWatch_ ? networkWatch_->monitor() : nullptr;
}

bool KRViewController::needsReconnect() const {
    return networkWatch_ && networkWatch_->needsReconnect();
}

bool KRViewController::pausedOnUnreachability() const {
    return networkWatch_ && networkWatch_->pausedOnUnreachability();
}

// There are two paths. If the bar already exists and there is a virtual channel, the view is
// refreshed in place and the method returns. Otherwise the bar is opened, and the virtual channel,
// if any, goes through the full channel-change update.
void KRViewController::showPodcastPlayerWithSameChannel(bool sameChannel) {
    auto& offline = KROfflinePlayer::sharedPlayer();
    auto virtualChannel = offline.virtualChannel();
    if (podcastBar_->bar() && virtualChannel) {
        if (sameChannel) {
            // When the virtual channel has no timeline, an empty item list is used, which empties
            // both the strip and the band.
            const KRTimelineItemList items =
                virtualChannel->timeLine ? virtualChannel->timeLine->items : KRTimelineItemList{};
            outlets_.timelineContainer->updateTimeline(items);
            // The band gets no channel for the virtual channel's items.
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
    // This path is also taken when a bar exists but there is no virtual channel; the bar is then
    // opened again, and the content update is skipped.
    podcastBar_->open();
    if (channelPicker_) channelPicker_->showOfflineContent();
    if (virtualChannel) {
        contentViewUpdateForChannelChange(virtualChannel);
        applyBackgroundSkin();
    }
}

void KRViewController::closePodcastPlayer() {
    podcastBar_->close();
}

std::shared_ptr<KRPodcastPlayer> KRViewController::podcastPlayer() const {
    return podcastBar_ ? podcastBar_->bar() : nullptr;
}

void KRViewController::createAdSpace() {
    // The controller is handed over twice: once as the screen that hosts the ads and once, through
    // its own weak handle, as the delegate.
    adSpace_->start(shared_from_this(),
                    std::static_pointer_cast<KRMainControllerDelegate>(weakSelf().lock()));
}

void KRViewController::showAdView(ui::ViewPtr adView, ui::Size size) {
    adSpace_->show(std::move(adView), size);
    // A banner taller than the room between the channel strip and a clip's bar runs on past the
    // band's bottom: the bar stays over it, whole and in reach.
    if (auto bar = podcastPlayer(); bar && bar->superview()) bar->superview()->bringSubviewToFront(bar.get());
}

void KRViewController::hideAdView() {
    adSpace_->hide();
}

ui::ViewPtr KRViewController::adContainerView() const {
    return adSpace_ ? adSpace_->containerView() : nullptr;
}

bool KRViewController::adsStarted() const {
    return adSpace_ && adSpace_->started();
}

void KRViewController::remoteControlReceivedWithEvent(int type, int subtype) {
    // Both numbers are passed on unchanged to the static handler.
    KRClassicRemoteEvents::receive(type, subtype);
}

void KRViewController::speakUpButtonPressed() {
    // When there is no picker, Speak Up is presented with no channel.
    speakUp_.present(shared_from_this(), channelPicker_ ? channelPicker_->selectedChannel() : nullptr);
}

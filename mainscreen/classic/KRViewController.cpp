/*
 * Builds the classic main screen and wires its parts. viewDidLoad creates the loading cover, ad
 * space, change fade and content view, then asks the provider for channels. buildContentView makes
 * the band pager, drag toolbar, podcast bar and the scroller sync that couples band and strip.
 * When channels arrive, a channel picker is placed in the on-air panel and supplies the selected
 * channel. Channel and track changes run through the change fade, and callbacks hold the
 * controller weakly.
 */
#include "mainscreen/classic/KRViewController.hpp"

#include "mainscreen/classic/ClassicMetrics.hpp"
#include "mainscreen/classic/KRClassicAdSpace.hpp"
#include "mainscreen/classic/KRClassicChangeFade.hpp"
#include "mainscreen/classic/KRClassicNetworkWatch.hpp"
#include "mainscreen/classic/KRClassicPodcastBarHost.hpp"
#include "mainscreen/classic/KRDragToolbar.hpp"
#include "mainscreen/timeline/TimelineOrder.hpp"
#include "platform/Log.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "radio/ads/KRLocationManager.hpp"
#include "radio/catalogue/KRBackgroundSkinManager.hpp"
#include "radio/catalogue/KRChannelProvider.hpp"
#include "radio/context/KRInfoPanelContext.hpp"
#include "radio/ui/KRInAppBrowser.hpp"
#include "ui/Screen.hpp"

KRViewController::KRViewController() = default;

KRViewController::~KRViewController() = default;

std::weak_ptr<KRViewController> KRViewController::weakSelf() {
    // Needs the controller to be owned by a shared_ptr already, as shared_from_this does.
    return std::static_pointer_cast<KRViewController>(shared_from_this());
}

void KRViewController::onMain(std::function<void(KRViewController&)> fn) {
    // Posted rather than run now, and dropped if the controller is gone by then.
    platform::RunLoop::main().post([weak = weakSelf(), fn = std::move(fn)] {
        if (auto self = weak.lock()) fn(*self);
    });
}

void KRViewController::loadView() {
    ui::ViewPtr root;
    outlets_ = makeInterface(root);
    setView(root);
}

void KRViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Falls back to the root view when the interface has no framed view.
    if (!outlets_.framedView) outlets_.framedView = view();
    loadingCover_ = std::make_unique<KRClassicLoadingCover>(view());
    loadingCover_->cover(outlets_.timelinePanel);
    loadingCover_->cover(outlets_.contentPanel);
    adSpace_ =
        std::make_shared<KRClassicAdSpace>(outlets_.framedView, outlets_.contentPanel, outlets_.onAirPanel);
    changeFade_ = std::make_shared<KRClassicChangeFade>(outlets_.timelineScrollView, outlets_.bandImageView,
                                                        outlets_.framedView);
    addProgressIndicator();
    KRInAppBrowser::sharedBrowser()->setRootViewController(shared_from_this());
    buildContentView();
    if (outlets_.speakUpButton)
        outlets_.speakUpButton->addAction(ui::ControlEvent::TouchUpInside, [weak = weakSelf()](ui::Control&) {
            if (auto self = weak.lock()) self->speakUpButtonPressed();
        });
    // A provider set beforehand is kept.
    if (!provider_) provider_ = KRChannelProvider::sharedProvider();
    // Made before the list is asked for (a list from the cache answers at once), started after.
    startNetworkWatch();
    unavailableNotice_ = std::make_unique<KRCatalogueUnavailableNotice>(
        view(), [weak = weakSelf()]() -> std::optional<double> {
            auto self = weak.lock();
            auto spinner = self ? self->loadingIndicator() : nullptr;
            if (!spinner) return std::nullopt;
            return spinner->frame().maxY() + (ui::isTablet() ? 32 : 16);
        });
    provider_->provideChannelList([weak = weakSelf()](const std::optional<KRChannelList>& channels) {
        // A missing list is treated as an empty one, which reveals the UI with no timeline.
        if (auto self = weak.lock()) self->channelsProvided(channels.value_or(KRChannelList{}));
    });
    networkWatch_->start();
    KRLocationManager::sharedManager().beginLocationUpdates();
}

void KRViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    remoteEvents_.listen();
}

void KRViewController::buildContentView() {
    auto& panel = *outlets_.contentPanel;
    const ui::Rect f = panel.frame();
    if (!ui::isTablet()) {
        const double screenHeight = ui::Screen::main().bounds().height();
        // On phones the panel grows by the screen's height beyond the design height; tablets keep
        // its frame.
        panel.setFrame(
            {f.x(), f.y(), f.width(), f.height() + (screenHeight - KRClassicInterface::PhoneDesignHeight)});
    }
    // Recorded after the resize; the band pager and the podcast bar are sized from it.
    origContentFrame_ = panel.frame();
    if (!toolbar_) toolbar_ = std::make_shared<KRDragToolbar>();
    auto weak = weakSelf();
    // The hooks capture the controller weakly, as they are handed to the pager.
    KRClassicBandPager::Hooks hooks;
    hooks.oldestEndReached = [weak] {
        if (auto self = weak.lock()) self->requestMoreTimelineEntries();
    };
    hooks.refresh = [weak](const std::shared_ptr<KRTimeline>& timeline, const KRTimelineItemList& past) {
        if (auto self = weak.lock()) self->updateTimelineView(timeline, past);
    };
    hooks.cycleDone = [weak] {
        if (auto self = weak.lock()) self->createAdSpace();
    };
    hooks.spin = [weak](bool on) {
        if (auto self = weak.lock()) self->outlets_.timelineContainer->animateLoading(on);
    };
    hooks.shownChannel = [weak]() -> std::shared_ptr<KRChannelInfo> {
        auto self = weak.lock();
        return self && self->channelPicker_ ? self->channelPicker_->selectedChannel() : nullptr;
    };
    bandPager_ =
        std::make_shared<KRClassicBandPager>(toolbar_, outlets_.timelineScrollView, std::move(hooks));
    bandPager_->build(*outlets_.bandImageView, origContentFrame_.size);
    scrollerSync_ = std::make_shared<KRScrollerSync>();
    // The band is registered first, so its current delegate is saved before the sync takes its
    // place.
    scrollerSync_->addBandImageScroller(bandPager_->scroller());

    toolbar_->attach(outlets_.framedView, outlets_.contentPanel, shared_from_this());
    loadingCover_->cover(toolbar_->containerView());
    podcastBar_ = std::make_unique<KRClassicPodcastBarHost>(
        outlets_.framedView, outlets_.timelinePanel, outlets_.contentPanel, origContentFrame_, toolbar_);

    // The strip joins the sync only after the band, and joining turns on both follow directions.
    attachStrip();
}

void KRViewController::attachStrip() {
    auto& strip = outlets_.timelineContainer;
    strip->setTimelineScrollView(outlets_.timelineScrollView);
    // The strip's visible width is what the container uses to keep and clamp its distance from the
    // newest end.
    strip->setScrollWidth(outlets_.timelineScrollView->frame().width());
    scrollerSync_->addTimelineContainer(strip);
}

void KRViewController::channelsProvided(const KRChannelList& channels) {
    // Any answer from the provider removes the notice, even an empty list.
    unavailableNotice_.reset();
    platform::logf("%d channels provided", int(channels.size()));
    const ui::Rect panel = outlets_.onAirPanel->bounds();
    channelPicker_ = ui::make<KRChannelPicker>(ui::Rect(0, 0, panel.width(), panel.height()));
    channelPicker_->setDelegate(std::static_pointer_cast<KRMainControllerDelegate>(weakSelf().lock()));
    channelPicker_->configureWithChannels(channels);
    outlets_.onAirPanel->addSubview(channelPicker_);
    applyBackgroundSkin();
    auto weak = weakSelf();
    provider_->subscribeToMetadataUpdates([weak](const KRChannelList& changed) {
        auto self = weak.lock();
        if (!self || !self->channelPicker_) return;
        self->channelPicker_->updateChannelMetadata(changed);
        // A metadata update makes the on-air panel fully opaque again.
        self->outlets_.onAirPanel->setAlpha(1);
    });
    KROfflinePlayer::sharedPlayer().setMainController(
        std::static_pointer_cast<KRMainControllerDelegate>(weak.lock()));
    if (channels.empty()) {
        // Nothing will ever refresh the timeline: show the strip's own message, not a spinner.
        revealUI();
        return;
    }
    // The offline start runs on a later turn of the main loop, not inside this callback.
    if (!networkWatch_->isReachable()) onMain([](KRViewController& self) { self.startUpOffline(); });
}

void KRViewController::applyBackgroundSkin() {
    auto image = KRBackgroundSkinManager::sharedManager().currentBackgroundImage();
    auto& background = *outlets_.backgroundImageView;
    background.setImage(image);
    const ui::Size framed = outlets_.framedView->bounds().size;
    // Tablets use one fixed frame whatever the image; a phone without an image keeps its current
    // frame.
    if (ui::isTablet()) {
        background.setFrame({0, 0, 768, 1024});
    } else if (image) {
        const ui::Size s = image->size();
        // Skins are drawn at twice the points they cover.
        background.setFrame({(framed.width - s.width / 2) / 2, (framed.height - s.height / 2) / 2,
                             s.width / 2, s.height / 2});
    }
}

bool KRViewController::currentContentIsLight() const {
    // Light is assumed until channels arrive and whenever no skin style is set, so the first
    // loading cover uses the light look.
    if (!channelPicker_) return true;
    auto style = KRBackgroundSkinManager::sharedManager().currentStyle();
    return style ? style->contentIsLight : true;
}

std::optional<std::string> KRViewController::currentStationName() {
    if (auto selected = channelPicker_ ? channelPicker_->selectedChannel() : nullptr)
        return selected->channelName;
    return std::nullopt;
}

void KRViewController::addProgressIndicator() {
    // Shown again at each channel change.
    loadingCover_->show(currentContentIsLight());
}

void KRViewController::revealUI() {
    loadingCover_->reveal();
}

std::shared_ptr<ui::ActivityIndicator> KRViewController::loadingIndicator() const {
    return loadingCover_ ? loadingCover_->indicator() : nullptr;
}

void KRViewController::contentViewUpdateForChannelChange(std::shared_ptr<KRChannelInfo> channel) {
    // A null channel is ignored: nothing is logged, faded or rebuilt.
    if (!channel) return;
    platform::logf("Updating content view with %s", channel->currentProgram
                                                        ? channel->currentProgram->description().c_str()
                                                        : "(no programme)");
    addProgressIndicator();
    toolbar_->closeDragArea();
    auto weak = weakSelf();
    changeFade_->channelChange(
        [weak, channel] {
            auto self = weak.lock();
            if (!self) return;
            self->outlets_.timelineContainer->resetTimeline();
            self->resetBandScroller();
            self->createTimelineForChannel(channel);
            self->requestTimelineHistoryForChannel(channel);
        },
        [weak] {
            if (auto self = weak.lock()) self->outlets_.timelineContainer->resetToMostRecentItem();
        });
}

void KRViewController::createTimelineForChannel(const std::shared_ptr<KRChannelInfo>& channel) {
    // Registers the strip with the sync again each time, which sets both follow flags again.
    attachStrip();
    KRTimelineItemList items;
    // An entry without a start is the oldest here, as it has always been on this screen: it never
    // takes the newest page from the entry on air.
    if (channel->timeLine) items = arrangeForDisplay(*channel->timeLine, Undated::First);
    // Without a timeline the list is empty, leaving a strip of only trailing space.
    outlets_.timelineContainer->updateTimeline(items);
    updateBandScrollerWithTimeline(items, channel);
}

void KRViewController::contentViewUpdateForTrackChange(std::shared_ptr<KRChannelInfo> channel) {
    if (!channel) return;
    platform::logf("Updating artist view with %s", channel->currentProgram
                                                       ? channel->currentProgram->description().c_str()
                                                       : "(no programme)");
    // A track change only requests history; strip and band are not reset.
    changeFade_->trackChange([weak = weakSelf(), channel] {
        if (auto self = weak.lock()) self->requestTimelineHistoryForChannel(channel);
    });
    // The info panel keeps its old context when no programme is on.
    if (channel->currentProgram) {
        auto context = std::make_shared<KRInfoPanelContext>();
        context->configureFromProgramInfo(*channel->currentProgram);
        toolbar_->updateInfoPanelContext(context);
    }
}

/*
 * Runs the drawer screen's start-up: start() puts up the default wallpaper and the spinner, wires
 * the loaded views through prepareUI, then asks the shared channel provider for the list, whose
 * reply arrives in channelListProvided. That reply builds the channel picker, selects and shows
 * the first channel, and subscribes the picker to metadata updates. The drawer motion is made
 * lazily and only once the picker exists. Each callback handed to views, the provider or the
 * picker holds the stage or the picker weakly, so one that fires after its owner is gone does
 * nothing. The spinner stays until revealUI, which also makes the ad space once.
 */
#include "mainscreen/drawer/KRDrawerChannelStage.hpp"

#include "mainscreen/drawer/KRAppMetrics.hpp"
#include "mainscreen/timeline/TimelineOrder.hpp"
#include "platform/Log.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "radio/catalogue/KRChannelProvider.hpp"
#include "radio/images/UIImageViewCached.hpp"
#include "radio/ui/KRInAppBrowser.hpp"
#include "ui/Screen.hpp"

KRDrawerChannelStage::KRDrawerChannelStage(const KRDrawerOutlets& outlets, KRDrawerLayout& layout,
                                           Hooks hooks)
    : outlets_(outlets)
    , layout_(layout)
    , hooks_(std::move(hooks)) {}

KRDrawerChannelStage::~KRDrawerChannelStage() = default;

void KRDrawerChannelStage::start() {
    if (auto wallpaper = outlets_.wallpaperView.lock()) wallpaper->setDefaultWallpaper();
    addProgressIndicator();
    // The in-app browser presents its pages from the screen's own controller.
    KRInAppBrowser::sharedBrowser()->setRootViewController(hooks_.owner());
    prepareUI();
    std::weak_ptr<KRDrawerChannelStage> weak = weak_from_this();
    // The notice is made after the spinner because its position callback measures from the
    // spinner's frame.
    unavailableNotice_ = std::make_unique<KRCatalogueUnavailableNotice>(
        hooks_.rootView(),
        [weak]() -> std::optional<double> {
            auto stage = weak.lock();
            // Once the spinner has been removed, or the stage is gone, the notice gets no
            // position.
            if (!stage || !stage->loadingIndicator_) return std::nullopt;
            // Below the launch picture's name, which lies under the spinner.
            return stage->loadingIndicator_->frame().maxY() + (ui::isTablet() ? 80 : 40);
        },
        [weak](const ui::ViewPtr& words) {
            if (auto stage = weak.lock()) stage->addUnderPopup(words);
        });
    // A reply of nullopt is treated downstream as an empty list.
    KRChannelProvider::sharedProvider()->provideChannelList(
        [weak](const std::optional<KRChannelList>& channels) {
            if (auto stage = weak.lock()) stage->channelListProvided(channels);
        });
}

// The frames are fitted to the screen before the scrollers get the model and are configured.
void KRDrawerChannelStage::prepareUI() {
    addDrawerHandles();
    layout_.fitToScreen();
    makeTimelineModel();
    wirePopup();
    linkScrollers();
    veilBlur();
    wireHistoryRequests();
    wireTopButtons();
}

void KRDrawerChannelStage::addDrawerHandles() {
    std::weak_ptr<KRDrawerChannelStage> weak = weak_from_this();
    // The logo and the drawer-open image get the same tap and pan handlers; an outlet that is
    // already released is skipped.
    for (const auto& image : {outlets_.channelImageView.lock(), outlets_.drawerOpenImage.lock()}) {
        if (!image) continue;
        image->addGestureRecognizer(
            std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& r) {
                auto stage = weak.lock();
                // Gestures are ignored until the picker exists, because drawerMotion() builds the
                // motion around whatever picker it holds at that moment.
                if (stage && stage->channelPicker_) stage->drawerMotion()->channelImageTapped(r.state());
            }));
        image->setUserInteractionEnabled(true);
        image->addGestureRecognizer(
            std::make_shared<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer& r) {
                auto stage = weak.lock();
                if (stage && stage->channelPicker_) stage->drawerMotion()->channelIconPanned(r);
            }));
    }
}

void KRDrawerChannelStage::makeTimelineModel() {
    std::weak_ptr<KRDrawerChannelStage> weak = weak_from_this();
    // One model is shared by all three scrollers, so their element counts and keys agree.
    timelineModel_ = std::make_shared<KRChannelTimelineModel>();
    for (const std::shared_ptr<KRTimelineScroller>& scroller : scrollers())
        if (scroller) scroller->setModel(timelineModel_);
    timelineModel_->onMetadataSelected = [weak](const std::shared_ptr<KRTimelineItem>& item) {
        auto stage = weak.lock();
        // A null item is dropped; otherwise the item is logged and its metadataUrl opens in the
        // popup.
        if (!stage || !item) return;
        platform::logf("Metadata selected for timeline item %s", item->description().c_str());
        stage->hooks_.openPopupViewWithUrl(item->metadataUrl);
    };
    timelineModel_->onSponsorTapped = [weak](const std::string& url) {
        if (auto stage = weak.lock()) stage->hooks_.openPopupViewWithUrl(url);
    };
    timelineModel_->onTimelineTapped = [weak](long index) {
        auto stage = weak.lock();
        if (!stage) return;
        // A tap on the timeline moves the thumbnail strip to that index.
        if (auto strip = stage->outlets_.timelineContainer.lock()) strip->scrollToIndex(index);
    };
}

void KRDrawerChannelStage::wirePopup() {
    auto popup = outlets_.popupContentView.lock();
    if (!popup) return;
    std::weak_ptr<KRDrawerChannelStage> weak = weak_from_this();
    // Each popup callback only forwards to the matching hook while the stage lives.
    popup->onCloseButttonTapped = [weak] {
        if (auto stage = weak.lock()) stage->hooks_.closePopupView();
    };
    popup->onPodcastPlayed = [weak](const KRBridgeParameters& properties) {
        if (auto stage = weak.lock()) stage->hooks_.playPodcastWithProperties(properties);
    };
    popup->onPodcastPaused = [weak](const std::optional<KRBridgeParameters>& properties) {
        if (auto stage = weak.lock()) stage->hooks_.pausePodcastWithProperties(properties);
    };
    popup->onPauseStream = [weak] {
        if (auto stage = weak.lock()) stage->hooks_.pauseStream();
    };
    popup->onRelayoutRequired = [weak] {
        auto stage = weak.lock();
        if (!stage) return;
        // The model's current items are fed back through the hook, or an empty list if none were
        // ever configured. The blur is redrawn afterwards.
        stage->hooks_.updateTimelineModel(
            stage->timelineModel_->timelineItems().value_or(KRTimelineItemList{}));
        if (auto blur = stage->outlets_.blurView.lock()) blur->updateAsynchronously();
    };
}

void KRDrawerChannelStage::linkScrollers() {
    if (auto content = outlets_.contentContainer.lock()) content->configure();
    if (auto thumbs = outlets_.timelineContainer.lock()) thumbs->configure();
    if (auto titles = outlets_.channelTitleView.lock()) titles->configure();
    // Each container is configured before the manager exists. Each live scroller is then both
    // registered with the manager and given it as its delegate, so scrolling one moves the others.
    scrollManager_ = std::make_shared<KRSynchronizedScrollManager>();
    for (const std::shared_ptr<KRTimelineScroller>& scroller : scrollers()) {
        if (!scroller) continue;
        scroller->setSynchonizedScrollDelegate(scrollManager_);
        scrollManager_->addScroller(scroller);
    }
}

void KRDrawerChannelStage::veilBlur() {
    auto blur = outlets_.blurView.lock();
    if (!blur) return;
    // The veil covers the blur's bounds as they are now. It is a 40% white layer over a blur that
    // starts invisible and static.
    auto veil = ui::make<ui::View>(ui::Rect({0, 0}, blur->bounds().size));
    veil->setBackgroundColor(ui::Color::whiteColor().withAlpha(0.4));
    blur->addSubview(veil);
    blur->setBlurRadius(100);
    blur->setIterations(2);
    blur->setAlpha(0);
    blur->setDynamic(false);
    blur->setTintColor(ui::Color::whiteColor());
}

void KRDrawerChannelStage::wireHistoryRequests() {
    std::weak_ptr<KRDrawerChannelStage> weak = weak_from_this();
    // One callback is shared by the thumbnail strip and the pages.
    auto history = [weak] {
        if (auto stage = weak.lock()) stage->hooks_.requestMoreTimelineEntries();
    };
    if (auto thumbs = outlets_.timelineContainer.lock()) thumbs->onRequestHistoryContent = history;
    if (auto content = outlets_.contentContainer.lock()) content->onRequestHistoryContent = history;
}

void KRDrawerChannelStage::wireTopButtons() {
    if (auto buttons = outlets_.channelButtonContainer.lock()) {
        std::weak_ptr<KRDrawerChannelStage> weak = weak_from_this();
        buttons->addGestureRecognizer(
            std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& r) {
                if (auto stage = weak.lock()) stage->hooks_.topButtonsTapped(r);
            }));
    }
    // The top buttons are first made without a channel, before any list arrives; showChannel later
    // passes the real one.
    hooks_.createTopButtonsForChannel(nullptr);
    if (auto popup = outlets_.popupContentView.lock()) popup->setRootViewController(hooks_.owner());
}

std::array<std::shared_ptr<KRTimelineScroller>, 3> KRDrawerChannelStage::scrollers() const {
    // The order is pages, thumbnails, titles. An entry is null when its outlet is released, so
    // callers check each one.
    return {outlets_.contentContainer.lock(), outlets_.timelineContainer.lock(),
            outlets_.channelTitleView.lock()};
}

void KRDrawerChannelStage::addUnderPopup(const ui::ViewPtr& view) {
    auto root = hooks_.rootView();
    // The popup's blur and panel cover the whole page, whatever the page shows meanwhile.
    if (auto blur = outlets_.blurView.lock(); blur && blur->superview() == root.get())
        root->insertSubviewBelow(view, blur.get());
    else
        root->addSubview(view);
}

void KRDrawerChannelStage::channelListProvided(const std::optional<KRChannelList>& channels) {
    // The notice goes as soon as any reply arrives, empty or not.
    unavailableNotice_.reset();
    const KRChannelList list = channels.value_or(KRChannelList{});
    platform::logf("%d channels provided", int(list.size()));
    if (auto popup = outlets_.popupContentView.lock()) {
        // The catalogue names where the broadcaster keeps its pages: pages there command the app.
        std::vector<std::string> pages;
        // Each channel's non-empty navigation pages are collected, duplicates included. Two
        // channels with a podcast and a video page each give four entries.
        for (const auto& channel : list)
            for (const std::string* page :
                 {&channel->navigationPodcast, &channel->navigationRecent, &channel->navigationVideo})
                if (!page->empty()) pages.push_back(*page);
        popup->setTrustedPageAddresses(std::move(pages));
    }
    // The picker is made even for an empty list, so its gestures and the metadata subscription
    // still work.
    createChannelPickerWithChannels(list);
    if (!list.empty()) {
        // The first channel is selected and shown; the spinner stays until revealUI.
        channelPicker_->channelSelected(list.front());
        showChannel(list.front());
    } else {
        // Nothing will ever be shown: a spinner would promise otherwise.
        removeLoadingIndicator();
    }
    std::weak_ptr<KRPopoutChannelPicker> picker = channelPicker_;
    // The subscription holds the picker weakly, so updates stop reaching it once the picker is
    // gone.
    KRChannelProvider::sharedProvider()->subscribeToMetadataUpdates([picker](const KRChannelList& changed) {
        if (auto drawer = picker.lock()) drawer->updateChannelMetadata(changed);
    });
}

void KRDrawerChannelStage::showChannel(const std::shared_ptr<KRChannelInfo>& channel) {
    // The channel must be non-null; it is dereferenced at once.
    loadLogoForChannel(*channel);
    if (auto wallpaper = outlets_.wallpaperView.lock()) wallpaper->setWallpaperForChannel(*channel);
    hooks_.createTopButtonsForChannel(channel);
}

void KRDrawerChannelStage::loadLogoForChannel(const KRChannelInfo& channel) {
    // The logo view fits the picture to its height; a failed load keeps the previous logo.
    if (auto logo = outlets_.channelImageView.lock(); logo && !channel.appMainLogo.empty())
        UIImageViewCached::setImageWithUrl(logo, channel.appMainLogo);
}

void KRDrawerChannelStage::createChannelPickerWithChannels(const KRChannelList& channels) {
    auto root = hooks_.rootView();
    // The element width is doubled on tablets: a 100-point element gives a 200-point picker. The
    // frame starts at x = -width, wholly off the left edge, as high as the root.
    double width = KRAppMetrics::sizeOfChannelPickerElement().width * (ui::isTablet() ? 2 : 1);
    channelPicker_ = ui::make<KRPopoutChannelPicker>(ui::Rect(-width, 0, width, root->frame().height()));
    channelPicker_->setDelegate(hooks_.delegate());
    channelPicker_->configureWithChannels(channels);
    root->addSubview(channelPicker_);
    channelPicker_->setNowPlayingDelegate(std::weak_ptr<KRNowPlayingDelegate>(outlets_.bottomBar()));
    std::weak_ptr<KRDrawerChannelStage> weak = weak_from_this();
    // Dragging the picker itself moves the drawer, under the same guard as the handles.
    channelPicker_->addGestureRecognizer(
        std::make_shared<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer& r) {
            auto stage = weak.lock();
            if (stage && stage->channelPicker_) stage->drawerMotion()->menuCaptureViewDragged(r);
        }));
    // This is the earliest point the motion can be made, since every other caller of
    // drawerMotion() checks channelPicker_ first.
    drawerMotion()->keepOpeningReady();
}

const std::shared_ptr<KRDrawerMotion>& KRDrawerChannelStage::drawerMotion() {
    // Made once and kept. The motion gets the root, the picker, the logo outlet and a callback
    // that fades the main page.
    if (!drawerMotion_) {
        std::weak_ptr<KRDrawerChannelStage> weak = weak_from_this();
        drawerMotion_ = std::make_shared<KRDrawerMotion>(hooks_.rootView(), channelPicker_,
                                                         outlets_.channelImageView, [weak](double alpha) {
                                                             if (auto stage = weak.lock())
                                                                 stage->outlets_.setMainPageAlpha(alpha);
                                                         });
    }
    return drawerMotion_;
}

void KRDrawerChannelStage::openChannelPicker() {
    if (channelPicker_) drawerMotion()->openChannelPicker();
}

bool KRDrawerChannelStage::isChannelPickerOpen() const {
    // This gives false before the motion exists, without creating it.
    return drawerMotion_ && drawerMotion_->isOpen();
}

void KRDrawerChannelStage::closeChannelPicker() {
    if (channelPicker_) drawerMotion()->closeChannelPicker();
}

void KRDrawerChannelStage::addProgressIndicator() {
    // A second call keeps the existing spinner. The style is Gray here, since
    // currentContentIsLight returns true.
    if (loadingIndicator_) return;
    auto style =
        currentContentIsLight() ? ui::ActivityIndicatorStyle::Gray : ui::ActivityIndicatorStyle::WhiteLarge;
    loadingIndicator_ = ui::make<ui::ActivityIndicator>(style);
    loadingIndicator_->setFrame({0, 0, LoadingIndicatorSide, LoadingIndicatorSide});
    auto root = hooks_.rootView();
    loadingIndicator_->setCenter(root->center());
    addUnderPopup(loadingIndicator_);
    loadingIndicator_->startAnimating();
    // The pause button stays hidden until revealUI removes the spinner.
    if (auto button = outlets_.pauseButton.lock()) button->setAlpha(0);
}

void KRDrawerChannelStage::removeLoadingIndicator() {
    // This does nothing once the spinner is gone.
    if (!loadingIndicator_) return;
    loadingIndicator_->stopAnimating();
    loadingIndicator_->removeFromSuperview();
    loadingIndicator_.reset();
}

void KRDrawerChannelStage::revealUI() {
    // The titles and the layout update on every call; the ad space is made only once.
    layout_.revealTitles();
    hooks_.rootView()->layoutIfNeeded();
    createAdSpace();
    // The pause button comes back only if the spinner was still up. After an empty list removed
    // it, the button stays hidden.
    if (!loadingIndicator_) return;
    removeLoadingIndicator();
    if (auto button = outlets_.pauseButton.lock()) button->setAlpha(1);
}

void KRDrawerChannelStage::createAdSpace() {
    if (ads_) return;
    // The flag is set before launching, so a repeat call returns at once.
    ads_ = true;
    KRAdManager::sharedManager().launchAdManagerWithViewController(hooks_.owner(), hooks_.delegate());
    KRAdManager::actionCompleted();
}

void KRDrawerChannelStage::createTimelineForChannel(const std::shared_ptr<KRChannelInfo>& channel) {
    // A missing timeline is replaced with an empty one stored on the channel. Its entries are
    // arranged for display with undated ones last.
    if (!channel->timeLine) channel->timeLine = std::make_shared<KRTimeline>();
    hooks_.updateTimelineModel(arrangeForDisplay(*channel->timeLine, Undated::Last));
}

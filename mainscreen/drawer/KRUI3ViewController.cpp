#include "mainscreen/drawer/KRUI3ViewController.hpp"

#include "mainscreen/drawer/KRAppMetrics.hpp"
#include "mainscreen/timeline/TimelineOrder.hpp"
#include "platform/Log.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "radio/catalogue/KRBackgroundSkinManager.hpp"
#include "radio/catalogue/KRChannelProvider.hpp"
#include "radio/catalogue/KRChannelStyle.hpp"
#include "radio/images/UIImageViewCached.hpp"
#include "radio/ui/KRInAppBrowser.hpp"
#include "ui/Screen.hpp"

#include <algorithm>

namespace {

template <class V> std::shared_ptr<V> locked(const std::weak_ptr<V>& outlet) {
    return outlet.lock();
}

} // namespace

std::shared_ptr<KRUI3ViewController> KRUI3ViewController::self() {
    return std::static_pointer_cast<KRUI3ViewController>(shared_from_this());
}

std::weak_ptr<KRUI3ViewController> KRUI3ViewController::weakSelf() {
    return self();
}

void KRUI3ViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    if (auto wallpaper = wallpaperView.lock()) wallpaper->setDefaultWallpaper();
    addProgressIndicator();
    KRInAppBrowser::sharedBrowser()->setRootViewController(self());
    prepareUI();
    std::weak_ptr<KRUI3ViewController> weak = weakSelf();
    KRChannelProvider::sharedProvider()->provideChannelList(
        [weak](const std::optional<KRChannelList>& channels) {
            if (auto screen = weak.lock()) screen->channelListProvided(channels);
        });
}

void KRUI3ViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    playPause_->enableRemoteControl();
}

ui::StatusBarStyle KRUI3ViewController::preferredStatusBarStyle() const {
    auto style = KRBackgroundSkinManager::sharedManager().currentStyle();
    return style ? ui::StatusBarStyle(style->statusBarStyle) : ui::StatusBarStyle::Default;
}

void KRUI3ViewController::prepareUI() {
    std::weak_ptr<KRUI3ViewController> weak = weakSelf();
    auto logo = channelImageView.lock();
    auto handle = drawerOpenImage.lock();
    for (const auto& image : {logo, handle}) {
        if (!image) continue;
        image->addGestureRecognizer(
            std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& r) {
                auto screen = weak.lock();
                if (screen && screen->channelPicker_) screen->drawerMotion()->channelImageTapped(r.state());
            }));
        image->setUserInteractionEnabled(true);
    }
    auto content = contentContainer.lock();
    auto thumbs = timelineContainer.lock();
    auto titles = channelTitleView.lock();
    layout_.fitToScreen();

    timelineModel_ = std::make_shared<KRChannelTimelineModel>();
    if (content) content->setModel(timelineModel_);
    if (thumbs) thumbs->setModel(timelineModel_);
    if (titles) titles->setModel(timelineModel_);
    timelineModel_->onMetadataSelected = [weak](const std::shared_ptr<KRTimelineItem>& item) {
        auto screen = weak.lock();
        if (!screen || !item) return;
        platform::logf("Metadata selected for timeline item %s", item->description().c_str());
        screen->openPopupViewWithUrl(item->metadataUrl);
    };
    timelineModel_->onSponsorTapped = [weak](const std::string& url) {
        if (auto screen = weak.lock()) screen->openPopupViewWithUrl(url);
    };
    timelineModel_->onTimelineTapped = [weak](long index) {
        auto screen = weak.lock();
        if (!screen) return;
        if (auto strip = screen->timelineContainer.lock()) strip->scrollToIndex(index);
    };

    if (auto popup = popupContentView.lock()) {
        popup->onCloseButttonTapped = [weak] {
            if (auto screen = weak.lock()) screen->closePopupView();
        };
        popup->onPodcastPlayed = [weak](const KRBridgeParameters& properties) {
            if (auto screen = weak.lock()) screen->podcast_->playPodcastWithProperties(properties);
        };
        popup->onPodcastPaused = [weak](const std::optional<KRBridgeParameters>& properties) {
            if (auto screen = weak.lock()) screen->podcast_->pausePodcastWithProperties(properties);
        };
        popup->onPauseStream = [weak] {
            if (auto screen = weak.lock()) screen->playPause_->pauseStream();
        };
        popup->onRelayoutRequired = [weak] {
            auto screen = weak.lock();
            if (!screen) return;
            screen->updateTimelineModel(
                screen->timelineModel_->timelineItems().value_or(KRTimelineItemList{}));
            if (auto blur = screen->blurView.lock()) blur->updateAsynchronously();
        };
    }

    if (content) content->configure();
    if (thumbs) thumbs->configure();
    if (titles) titles->configure();
    scrollManager_ = std::make_shared<KRSynchronizedScrollManager>();
    for (const std::shared_ptr<KRTimelineScroller>& scroller :
         std::initializer_list<std::shared_ptr<KRTimelineScroller>>{content, thumbs, titles}) {
        if (!scroller) continue;
        scroller->setSynchonizedScrollDelegate(scrollManager_);
        scrollManager_->addScroller(scroller);
    }

    for (const auto& image : {logo, handle}) {
        if (!image) continue;
        image->addGestureRecognizer(
            std::make_shared<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer& r) {
                auto screen = weak.lock();
                if (screen && screen->channelPicker_) screen->drawerMotion()->channelIconPanned(r);
            }));
    }

    if (auto blur = blurView.lock()) {
        auto veil = ui::make<ui::View>(ui::Rect({0, 0}, blur->bounds().size));
        veil->setBackgroundColor(ui::Color::whiteColor().withAlpha(0.4));
        blur->addSubview(veil);
        blur->setBlurRadius(100);
        blur->setIterations(2);
        blur->setAlpha(0);
        blur->setDynamic(false);
        blur->setTintColor(ui::Color::whiteColor());
    }

    auto history = [weak] {
        if (auto screen = weak.lock()) screen->requestMoreTimelineEntries();
    };
    if (thumbs) thumbs->onRequestHistoryContent = history;
    if (content) content->onRequestHistoryContent = history;

    if (auto buttons = channelButtonContainer.lock()) {
        buttons->addGestureRecognizer(
            std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& r) {
                if (auto screen = weak.lock()) screen->topButtons_->topButtonsTapped(r);
            }));
    }
    createTopButtonsForChannel(nullptr);
    if (auto popup = popupContentView.lock()) popup->setRootViewController(weakSelf());
}

void KRUI3ViewController::channelListProvided(const std::optional<KRChannelList>& channels) {
    const KRChannelList list = channels.value_or(KRChannelList{});
    platform::logf("%d channels provided", int(list.size()));
    createChannelPickerWithChannels(list);
    if (!list.empty()) {
        const auto& first = list.front();
        channelPicker_->channelSelected(first);
        loadLogoForChannel(*first);
        if (auto wallpaper = wallpaperView.lock()) wallpaper->setWallpaperForChannel(*first);
        createTopButtonsForChannel(first);
    } else if (loadingIndicator_) {
        // Nothing will ever be shown: a spinner would promise otherwise.
        loadingIndicator_->stopAnimating();
        loadingIndicator_->removeFromSuperview();
        loadingIndicator_.reset();
    }
    std::weak_ptr<KRPopoutChannelPicker> picker = channelPicker_;
    KRChannelProvider::sharedProvider()->subscribeToMetadataUpdates([picker](const KRChannelList& changed) {
        if (auto drawer = picker.lock()) drawer->updateChannelMetadata(changed);
    });
}

void KRUI3ViewController::loadLogoForChannel(const KRChannelInfo& channel) {
    // The logo view fits the picture to its height; a failed load keeps the previous logo.
    if (auto logo = channelImageView.lock(); logo && !channel.appMainLogo.empty())
        UIImageViewCached::setImageWithUrl(logo, channel.appMainLogo);
}

void KRUI3ViewController::createChannelPickerWithChannels(const KRChannelList& channels) {
    auto root = view();
    double width = KRAppMetrics::sizeOfChannelPickerElement().width * (ui::isTablet() ? 2 : 1);
    channelPicker_ = ui::make<KRPopoutChannelPicker>(ui::Rect(-width, 0, width, root->frame().height()));
    channelPicker_->setDelegate(std::weak_ptr<KRMainControllerDelegate>(self()));
    channelPicker_->configureWithChannels(channels);
    root->addSubview(channelPicker_);
    channelPicker_->setNowPlayingDelegate(std::weak_ptr<KRNowPlayingDelegate>(bottomBar()));
    std::weak_ptr<KRUI3ViewController> weak = weakSelf();
    channelPicker_->addGestureRecognizer(
        std::make_shared<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer& r) {
            auto screen = weak.lock();
            if (screen && screen->channelPicker_) screen->drawerMotion()->menuCaptureViewDragged(r);
        }));
}

void KRUI3ViewController::addProgressIndicator() {
    if (loadingIndicator_) return;
    auto style =
        currentContentIsLight() ? ui::ActivityIndicatorStyle::Gray : ui::ActivityIndicatorStyle::WhiteLarge;
    loadingIndicator_ = ui::make<ui::ActivityIndicator>(style);
    loadingIndicator_->setFrame({0, 0, LoadingIndicatorSide, LoadingIndicatorSide});
    auto root = view();
    loadingIndicator_->setCenter(root->center());
    root->addSubview(loadingIndicator_);
    loadingIndicator_->startAnimating();
    if (auto button = pauseButton.lock()) button->setAlpha(0);
}

void KRUI3ViewController::revealUI() {
    layout_.revealTitles();
    view()->layoutIfNeeded();
    createAdSpace();
    if (loadingIndicator_) {
        loadingIndicator_->stopAnimating();
        loadingIndicator_->removeFromSuperview();
        loadingIndicator_.reset();
        if (auto button = pauseButton.lock()) button->setAlpha(1);
    }
}

void KRUI3ViewController::createAdSpace() {
    if (ads_) return;
    ads_ = true;
    KRAdManager::sharedManager().launchAdManagerWithViewController(
        self(), std::weak_ptr<KRMainControllerDelegate>(self()));
    KRAdManager::actionCompleted();
}

void KRUI3ViewController::contentViewUpdateForChannelChange(std::shared_ptr<KRChannelInfo> channel) {
    if (!channel) return;
    platform::logf("Updating content view with %s",
                   channel->currentProgram ? channel->currentProgram->description().c_str() : "(null)");
    addProgressIndicator();
    performChangeOfChannel(channel);
}

void KRUI3ViewController::contentViewUpdateForTrackChange(std::shared_ptr<KRChannelInfo> channel) {
    if (channel) performTrackUpdateForChannel(channel);
}

void KRUI3ViewController::closePodcastPlayer() {
    closePodcastAndPlayRadio(true);
}

std::optional<std::string> KRUI3ViewController::currentStationName() {
    if (auto channel = selectedChannel()) return channel->channelName;
    return std::nullopt;
}

std::shared_ptr<KRChannelInfo> KRUI3ViewController::selectedChannel() const {
    return channelPicker_ ? channelPicker_->selectedChannel() : nullptr;
}

void KRUI3ViewController::performChangeOfChannel(const std::shared_ptr<KRChannelInfo>& channel) {
    loadLogoForChannel(*channel);
    if (auto wallpaper = wallpaperView.lock()) wallpaper->setWallpaperForChannel(*channel);
    createTopButtonsForChannel(channel);
    timelineUpdateCount_ = 0;
    createTimelineForChannel(channel);
    requestTimelineHistoryForChannel(channel);
}

void KRUI3ViewController::createTimelineForChannel(const std::shared_ptr<KRChannelInfo>& channel) {
    if (!channel->timeLine) channel->timeLine = std::make_shared<KRTimeline>();
    KRTimeline& timeline = *channel->timeLine;
    if (!timeline.noSortOrFilter) {
        auto& items = timeline.items;
        sortByStartTime(items);
        // The newest entry stays even as a programme entry: it is what plays now.
        for (long i = long(items.size()) - 2; i >= 0; --i) {
            if (items[size_t(i)]->elementType != "Program") continue;
            platform::logf("Removing timeline program element %s", items[size_t(i)]->description().c_str());
            items.erase(items.begin() + i);
        }
    }
    updateTimelineModel(timeline.items);
}

// The drawer screen's controls: the top buttons, the drawer's drag and animation, the popup and the
// Speak Up popup, play/pause, rotation and remote events. Podcast mode is in
// KRUI3ViewControllerPodcast.cpp.

#include "mainscreen/drawer/KRUI3ViewController.hpp"
#include "platform/Log.hpp"
#include "platform/NotificationCenter.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "playback/KRPlaybackManager.hpp"
#include "playback/QDRadioManager.hpp"
#include "playback/Vantor.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "radio/shell/KRAppDelegate.hpp"
#include "radio/ui/UIButtonWithBlock.hpp"
#include "radio/ui/UILabelLabelWithStyle.hpp"
#include "speakup/ui/KRToolbarSpeakUpPanel.hpp"
#include "ui/Animation.hpp"
#include "ui/Screen.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Four slots share the button row; "Send inn" takes the rightmost.
constexpr double kSlotShare = 0.25;
constexpr int kRezazSlot = 3;
// The Speak Up panel inside the popup (tablets in brackets): (0, 140, 320, 300) [(0, 280, 768, 600)].
const ui::Rect kRezazFrame{0, 140, 320, 300}, kTabletRezazFrame{0, 280, 768, 600};
const ui::Rect kRezazHostFrame{0, 0, 100, 100};

} // namespace

KRUI3ViewController::~KRUI3ViewController() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

// --- Top buttons ---

void KRUI3ViewController::createTopButtonsForChannel(const std::shared_ptr<KRChannelInfo>& channel) {
    auto container = channelButtonContainer.lock();
    if (!container) return;
    for (auto subviews = container->subviews(); const auto& subview : subviews)
        subview->removeFromSuperview();
    const double c = std::floor(container->bounds().width() * kSlotShare);
    const ui::Size size{c, container->bounds().height()};
    auto strong = self(); // the screen lives as long as the process
    addButtonToContainer(*container, kRezazSlot * c, size, "Send inn", "Send inn(rezaz)")
        ->setActionBlock([strong] { strong->openRezazPopup(); });
    if (!channel) return;
    double x = (kRezazSlot - 1) * c;
    struct Page {
        const std::string& address;
        const char* title;
        const char* icon;
    };
    const Page pages[] = {{channel->navigationPodcast, "Podkast", "Podcast"},
                          {channel->navigationVideo, "Video", "Video"},
                          {channel->navigationRecent, "Aktuelt", "Aktuelt"}};
    std::weak_ptr<KRUI3ViewController> weak = weakSelf();
    for (const auto& page : pages) {
        if (page.address.empty()) continue;
        addButtonToContainer(*container, x, size, page.title, page.icon)
            ->setActionBlock([weak, url = page.address] {
                if (auto screen = weak.lock()) screen->openPopupViewWithUrl(url);
            });
        x -= c;
    }
}

std::shared_ptr<UIButtonWithBlock> KRUI3ViewController::addButtonToContainer(ui::View& container, double x,
                                                                             ui::Size size,
                                                                             const std::string& title,
                                                                             const std::string& icon) {
    const double c = size.width;
    const bool tablet = ui::isTablet();
    const double titleY = tablet ? TabletButtonTitleY : ButtonTitleY;
    // The whole square takes taps, but the icon is centred in the band above the title: centred in
    // the square it would sit under the title's text.
    auto button = ui::make<UIButtonWithBlock>(ui::Rect{x, 0, c, c});
    button->setImage(ui::Image::named(icon));
    button->setContentEdgeInsets({.bottom = std::max(0.0, c - titleY)});
    container.addSubview(button);
    auto label =
        ui::make<ui::Label>(ui::Rect{x, titleY, c, tablet ? TabletButtonTitleHeight : ButtonTitleHeight});
    label->setText(title);
    label->setTextAlignment(ui::TextAlignment::Center);
    UILabelLabelWithStyle::setStyle(*label, "MenuTitle");
    label->setUserInteractionEnabled(false);
    container.addSubview(label);
    return button;
}

void KRUI3ViewController::topButtonsTapped(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() != ui::GestureState::Ended) return;
    platform::log("Top tapped");
    openRezazPopup();
}

void KRUI3ViewController::openRezazPopup() {
    // The panel's own preparation sends "speakUpOpen": one event per opening.
    auto host = ui::make<ui::View>(kRezazHostFrame);
    host->setBackgroundColor(ui::Color::clear());
    // The Speak Up screen only needs the station its contribution is for.
    auto context = std::make_shared<KRInfoPanelContext>();
    if (auto channel = selectedChannel()) {
        context->channelId = channel->channelId;
        context->channelName = channel->channelName;
    }
    auto panel = ui::make<KRToolbarSpeakUpPanel>(ui::isTablet() ? kTabletRezazFrame : kRezazFrame);
    panel->setTag(kRezazSlot);
    panel->setOwnerViewController(self());
    panel->prepareForContext(context);
    host->addSubview(panel);
    // A tap beside the screen's fields ends their editing.
    std::weak_ptr<KRToolbarSpeakUpPanel> weakPanel = panel;
    host->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weakPanel](ui::GestureRecognizer& tap) {
            if (auto shown = weakPanel.lock()) shown->tappedOutside(tap);
        }));
    openPopupViewWithContentView(host);
}

// --- The drawer ---

const std::shared_ptr<KRDrawerMotion>& KRUI3ViewController::drawerMotion() {
    if (!drawerMotion_) {
        std::weak_ptr<KRUI3ViewController> weak = weakSelf();
        drawerMotion_ =
            std::make_shared<KRDrawerMotion>(view(), channelPicker_, channelImageView, [weak](double alpha) {
                if (auto screen = weak.lock()) screen->setMainPageAlpha(alpha);
            });
    }
    return drawerMotion_;
}

void KRUI3ViewController::openChannelPicker() {
    if (channelPicker_) drawerMotion()->openChannelPicker();
}

bool KRUI3ViewController::isChannelPickerOpen() const {
    return channelPicker_ && channelPicker_->frame().x() >= 0;
}

void KRUI3ViewController::closeChannelPicker() {
    if (channelPicker_) drawerMotion()->closeChannelPicker();
}

void KRUI3ViewController::setMainPageAlpha(double alpha) {
    if (auto view = contentContainer.lock()) view->setAlpha(alpha);
    if (auto view = timelineContainer.lock()) view->setAlpha(alpha);
    if (auto view = channelTitleView.lock()) view->setAlpha(alpha);
    if (auto view = channelButtonContainer.lock()) view->setAlpha(alpha);
    if (auto view = channelImageView.lock()) view->setAlpha(alpha);
    if (auto view = pauseButton.lock()) view->setAlpha(alpha);
}

void KRUI3ViewController::channelImageTapped(ui::GestureRecognizer& recognizer) {
    if (channelPicker_) drawerMotion()->channelImageTapped(recognizer.state());
}

void KRUI3ViewController::channelIconPanned(ui::GestureRecognizer& recognizer) {
    if (channelPicker_) drawerMotion()->channelIconPanned(recognizer);
}

void KRUI3ViewController::menuCaptureViewTapped(ui::GestureRecognizer& recognizer) {
    if (channelPicker_) drawerMotion()->menuCaptureViewTapped(recognizer.state());
}

void KRUI3ViewController::menuCaptureViewDragged(ui::GestureRecognizer& recognizer) {
    if (channelPicker_) drawerMotion()->menuCaptureViewDragged(recognizer);
}

// --- The popup ---

void KRUI3ViewController::openPopupViewWithUrl(const std::string& url) {
    platform::logf("Opening popup with %s", url.c_str());
    openPopupViewWithContentViewOrUrl(nullptr, url);
}

void KRUI3ViewController::openPopupViewWithContentView(ui::ViewPtr view) {
    openPopupViewWithContentViewOrUrl(std::move(view), std::nullopt);
}

void KRUI3ViewController::showPopupContent() {
    auto popup = popupContentView.lock();
    if (!popup) return;
    popup->attachContentView(popupView_);
    popup->setUrl(popupUrl_);
    popup->updateBeforeDisplay();
}

void KRUI3ViewController::applyPopupConstraints() {
    // The layout file places these views at rest; the constants move them from there.
    if (auto overlay = overlayImage.lock()) {
        if (!overlayRestFrame_) overlayRestFrame_ = overlay->frame();
        overlay->setFrame(overlayRestFrame_->offsetBy(0, -overlayImageBottomConstraint));
    }
    if (auto strip = timelineContainer.lock()) {
        if (!timelineRestFrame_) timelineRestFrame_ = strip->frame();
        strip->setFrame(timelineRestFrame_->offsetBy(0, -timelineBottomConstraint));
    }
    auto popup = popupContentView.lock();
    auto bar = bottomBar();
    auto page = popup ? popup->webView() : nullptr;
    if (!popup || !bar || !page) return;
    popup->layoutIfNeeded();
    const double height = popup->bounds().height();
    const double barHeight = bar->frame().height();
    // The bar's bottom lies on the panel's bottom less the constant; the page reaches down to the
    // bar's top plus the spacer, so it fills the bar's place while the bar is out of sight.
    bar->setFrame(
        {bar->frame().x(), height - barHeight - popupBottomBarConstraint, bar->frame().width(), barHeight});
    const ui::Rect pageFrame = page->frame();
    page->setFrame({pageFrame.x(), pageFrame.y(), pageFrame.width(),
                    height - barHeight - pageFrame.y() + popupBottomContentSpacer});
    if (const auto& attached = popup->attachView()) attached->setFrame(page->frame());
}

void KRUI3ViewController::openPopupViewWithContentViewOrUrl(ui::ViewPtr contentView,
                                                            std::optional<std::string> url) {
    if (popupState_ == PopupState::Closing) {
        pendingPopup_.emplace(std::move(contentView), std::move(url));
        return;
    }
    popupView_ = std::move(contentView);
    popupUrl_ = std::move(url);
    if (popupState_ != PopupState::Hidden) {
        // Already opening or shown: only the content changes.
        showPopupContent();
        return;
    }
    auto popup = popupContentView.lock();
    auto blur = blurView.lock();
    if (!popup || !blur) return;
    popupState_ = PopupState::Opening;
    KRAdManager::sharedManager().suspendAds(true);
    popup->setAlpha(0);
    popup->setHidden(false);
    blur->setDynamic(true);
    showPopupContent();
    overlayImageBottomConstraint = -PopupLowering;
    timelineBottomConstraint = -PopupLowering;
    timelineSpacerConstaint += PopupLowering;
    popupBottomBarConstraint = -PopupBarHeight;
    popupBottomContentSpacer = PopupBarHeight;
    std::weak_ptr<KRUI3ViewController> weak = weakSelf();
    ui::animate(
        PopupStepDuration,
        [this, &blur] {
            for (const auto& faded : std::initializer_list<ui::ViewPtr>{
                     channelImageView.lock(), channelButtonContainer.lock(), timelineContainer.lock(),
                     channelTitleView.lock(), pauseButton.lock()})
                if (faded) faded->setAlpha(0);
            applyPopupConstraints();
            blur->setAlpha(1);
        },
        [weak](bool) {
            auto screen = weak.lock();
            if (!screen || screen->popupState_ != PopupState::Opening) return;
            if (auto shownBlur = screen->blurView.lock()) shownBlur->setDynamic(false);
            auto shown = screen->popupContentView.lock();
            screen->popupBottomBarConstraint = 0;
            screen->popupBottomContentSpacer = 0;
            ui::animate(
                PopupStepDuration,
                [&shown, &screen] {
                    if (shown) shown->setAlpha(1);
                    screen->applyPopupConstraints();
                },
                [weak](bool) {
                    auto opened = weak.lock();
                    if (opened && opened->popupState_ == PopupState::Opening)
                        opened->popupState_ = PopupState::Shown;
                });
        });
}

void KRUI3ViewController::closePopupView() {
    if (popupState_ == PopupState::Hidden || popupState_ == PopupState::Closing) return;
    popupState_ = PopupState::Closing;
    auto popup = popupContentView.lock();
    if (popup) popup->stopWebAudio();
    updatePlayPauseButton();
    popupBottomBarConstraint = -PopupBarHeight;
    popupBottomContentSpacer = PopupBarHeight;
    std::weak_ptr<KRUI3ViewController> weak = weakSelf();
    ui::animate(
        PopupStepDuration,
        [this, &popup] {
            if (popup) popup->setAlpha(0);
            applyPopupConstraints();
        },
        [weak](bool) {
            auto screen = weak.lock();
            if (!screen || screen->popupState_ != PopupState::Closing) return;
            screen->overlayImageBottomConstraint = 0;
            screen->timelineBottomConstraint = 0;
            screen->timelineSpacerConstaint -= PopupLowering;
            ui::animate(
                PopupStepDuration,
                [&screen] {
                    screen->applyPopupConstraints();
                    for (const auto& shown : std::initializer_list<ui::ViewPtr>{
                             screen->channelButtonContainer.lock(), screen->channelImageView.lock(),
                             screen->timelineContainer.lock(), screen->channelTitleView.lock(),
                             screen->pauseButton.lock()})
                        if (shown) shown->setAlpha(1);
                    if (auto blur = screen->blurView.lock()) blur->setAlpha(0);
                },
                [weak](bool) {
                    if (auto closed = weak.lock()) closed->finishPopupClosing();
                });
        });
    KRAdManager::sharedManager().suspendAds(false);
}

void KRUI3ViewController::finishPopupClosing() {
    if (popupState_ != PopupState::Closing) return;
    if (auto popup = popupContentView.lock()) popup->setHidden(true);
    popupState_ = PopupState::Hidden;
    popupView_.reset();
    popupUrl_.reset();
    if (auto next = std::exchange(pendingPopup_, std::nullopt))
        openPopupViewWithContentViewOrUrl(std::move(next->first), std::move(next->second));
}

// --- Play/pause, rotation and remote events ---

void KRUI3ViewController::updatePlayPauseButton() {
    const bool paused = isPodcastMode() ? !KROfflinePlayer::sharedPlayer().isPlaying()
                                        : QDRadioManager::sharedManager().paused();
    if (auto button = pauseButton.lock())
        button->setImage(ui::Image::named(paused ? "play_btn_n" : "pause_btn_n"));
    if (auto bar = bottomBar()) bar->updatePlayPauseButton();
}

void KRUI3ViewController::pauseButtonPressed() {
    if (isPodcastMode())
        KROfflinePlayer::sharedPlayer().togglePlayback();
    else
        QDRadioManager::sharedManager().toggleRadioStream();
    updatePlayPauseButton();
}

bool KRUI3ViewController::shouldAutorotate() const {
    // Fully shown: both opening steps have ended (a hidden popup keeps its alpha of 1).
    return popupState_ == PopupState::Shown;
}

unsigned KRUI3ViewController::supportedInterfaceOrientations() const {
    if (!shouldAutorotate()) return KRAppDelegate::PortraitOnly;
    auto* app = KRAppDelegate::current();
    return app && app->isVideoInFullScreenMode() ? KRAppDelegate::AllButUpsideDown
                                                 : KRAppDelegate::PortraitOnly;
}

void KRUI3ViewController::remoteControlReceivedWithEvent(ui::RemoteEvent event) {
    platform::log("---> VC Remote control event received");
    if (isPodcastMode()) {
        // Play plays and pause pauses: a second press of the same key never turns it around.
        auto& player = KROfflinePlayer::sharedPlayer();
        switch (event) {
        case ui::RemoteEvent::Play:
            player.resume();
            break;
        case ui::RemoteEvent::Pause:
        case ui::RemoteEvent::Stop:
            player.pause();
            break;
        case ui::RemoteEvent::TogglePlayPause:
            player.togglePlayback();
            break;
        }
    } else {
        // Through the registry, so that every play-state indicator hears of it.
        auto& registry = KRPlaybackManager::sharedManager();
        const bool play = event == ui::RemoteEvent::Play || (event == ui::RemoteEvent::TogglePlayPause &&
                                                             QDRadioManager::sharedManager().paused());
        play ? registry.playCurrentStream() : registry.pauseCurrentStream();
    }
    updatePlayPauseButton();
}

void KRUI3ViewController::enableRemoteControl() {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.removeObserversOf(this);
    std::weak_ptr<KRUI3ViewController> weak = weakSelf();
    center.addObserverFor(this, std::string(ui::kRemoteControlEvent), nullptr,
                          [weak](const platform::Notification& note) {
                              auto screen = weak.lock();
                              auto event = ui::remoteEventOf(note);
                              if (screen && event) screen->remoteControlReceivedWithEvent(*event);
                          });
    center.addObserverFor(this, std::string(Vantor::StatusChangedNotification), nullptr,
                          [weak](const platform::Notification&) {
                              if (auto screen = weak.lock()) screen->updatePlayPauseButton();
                          });
}

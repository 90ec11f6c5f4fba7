// The drawer screen's controls, each handed to its collaborator: the top buttons, the drawer's
// drag and animation, the popup, podcast mode, play/pause and remote events; and rotation, which
// follows the popup.

#include "mainscreen/drawer/KRUI3ViewController.hpp"
#include "platform/Log.hpp"
#include "radio/shell/KRAppDelegate.hpp"

KRUI3ViewController::KRUI3ViewController() {
    // The collaborators reach the screen through these blocks. They are the screen's own and go
    // with it, and every block that a view or a timer keeps holds its collaborator weakly, so none
    // of these runs once the screen has gone.
    popup_ = std::make_shared<KRDrawerPopupPresenter>(*this);
    popup_->onClosing = [this] { updatePlayPauseButton(); };
    podcast_ = std::make_shared<KRDrawerPodcastMode>(
        *this, KRDrawerPodcastMode::Hooks{
                   .rootView = [this] { return view(); },
                   .updatePlayPauseButton = [this] { updatePlayPauseButton(); },
                   .updateNowPlayingManager = [this] { updateNowPlayingManager(); },
                   .openPopupViewWithUrl = [this](const std::string& url) { openPopupViewWithUrl(url); },
               });
    topButtons_ = std::make_shared<KRDrawerTopButtons>(
        *this, KRDrawerTopButtons::Hooks{
                   .selectedChannel = [this] { return selectedChannel(); },
                   .owner = [this] { return std::static_pointer_cast<ui::ViewController>(self()); },
                   .openPopupViewWithUrl = [this](const std::string& url) { openPopupViewWithUrl(url); },
                   .openPopupViewWithContentView =
                       [this](ui::ViewPtr view) { openPopupViewWithContentView(std::move(view)); },
               });
    playPause_ = std::make_unique<KRDrawerPlayPause>(*this, [this] { return isPodcastMode(); });
}

KRUI3ViewController::~KRUI3ViewController() = default;

// --- Top buttons ---

void KRUI3ViewController::createTopButtonsForChannel(const std::shared_ptr<KRChannelInfo>& channel) {
    topButtons_->createTopButtonsForChannel(channel);
}

void KRUI3ViewController::openRezazPopup() {
    topButtons_->openRezazPopup();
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

// --- The popup ---

void KRUI3ViewController::openPopupViewWithUrl(const std::string& url) {
    platform::logf("Opening popup with %s", url.c_str());
    popup_->open(nullptr, url);
}

void KRUI3ViewController::openPopupViewWithContentView(ui::ViewPtr view) {
    popup_->open(std::move(view), std::nullopt);
}

void KRUI3ViewController::closePopupView() {
    popup_->close();
}

bool KRUI3ViewController::shouldAutorotate() const {
    // Fully shown: both opening steps have ended (a hidden popup keeps its alpha of 1).
    return popup_->state() == PopupState::Shown;
}

unsigned KRUI3ViewController::supportedInterfaceOrientations() const {
    if (!shouldAutorotate()) return KRAppDelegate::PortraitOnly;
    auto* app = KRAppDelegate::current();
    return app && app->isVideoInFullScreenMode() ? KRAppDelegate::AllButUpsideDown
                                                 : KRAppDelegate::PortraitOnly;
}

// --- Podcast mode ---

void KRUI3ViewController::playPodcastWithProperties(const KRBridgeParameters& properties) {
    podcast_->playPodcastWithProperties(properties);
}

void KRUI3ViewController::playPodcastWithBundle(const std::shared_ptr<KRPodcastBundle>& bundle) {
    podcast_->playPodcastWithBundle(bundle);
}

void KRUI3ViewController::closePodcastAndPlayRadio(bool playRadio) {
    podcast_->closePodcastAndPlayRadio(playRadio);
}

// --- Play/pause and remote events ---

void KRUI3ViewController::updatePlayPauseButton() {
    playPause_->updatePlayPauseButton();
}

void KRUI3ViewController::remoteControlReceivedWithEvent(ui::RemoteEvent event) {
    playPause_->remoteControlReceivedWithEvent(event);
}

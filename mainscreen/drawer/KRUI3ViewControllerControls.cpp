// The drawer screen's controls, each handed to its collaborator: the top buttons, the popup, podcast mode,
// play/pause and remote events; and rotation, which follows the popup.

#include "mainscreen/drawer/KRUI3ViewController.hpp"
#include "platform/Log.hpp"
#include "platform/Url.hpp"
#include "radio/shell/KRAppDelegate.hpp"

KRUI3ViewController::KRUI3ViewController() {
    // The collaborators reach the screen through these blocks. They are the screen's own and go
    // with it, and every block that a view or a timer keeps holds its collaborator weakly, so none
    // of these runs once the screen has gone.
    popup_ = std::make_shared<KRDrawerPopupPresenter>(*this);
    popup_->onClosing = [this] { playPause_->updatePlayPauseButton(); };
    podcast_ = std::make_shared<KRDrawerPodcastMode>(
        *this, KRDrawerPodcastMode::Hooks{
                   .rootView = [this] { return view(); },
                   .updatePlayPauseButton = [this] { playPause_->updatePlayPauseButton(); },
                   .updateNowPlayingManager = [this] { updateNowPlayingManager(); },
                   .openPopupViewWithUrl = [this](const std::string& url) { openPopupViewWithUrl(url); },
               });
    topButtons_ = std::make_shared<KRDrawerTopButtons>(
        *this, KRDrawerTopButtons::Hooks{
                   .selectedChannel = [this] { return selectedChannel(); },
                   .owner = [this] { return std::static_pointer_cast<ui::ViewController>(self()); },
                   .openPopupViewWithUrl = [this](const std::string& url) { openPopupViewWithUrl(url); },
                   .openPopupViewWithContentView =
                       [this](ui::ViewPtr view) { popup_->open(std::move(view), std::nullopt); },
               });
    playPause_ = std::make_unique<KRDrawerPlayPause>(*this, [this] { return podcast_->isPodcastMode(); });
    stage_ = std::make_shared<KRDrawerChannelStage>(
        *this, layout_,
        KRDrawerChannelStage::Hooks{
            .rootView = [this] { return view(); },
            .owner = [this] { return std::static_pointer_cast<ui::ViewController>(self()); },
            .delegate = [this] { return std::weak_ptr<KRMainControllerDelegate>(self()); },
            .openPopupViewWithUrl = [this](const std::string& url) { openPopupViewWithUrl(url); },
            .closePopupView = [this] { popup_->close(); },
            .playPodcastWithProperties =
                [this](const KRBridgeParameters& p) { podcast_->playPodcastWithProperties(p); },
            .pausePodcastWithProperties =
                [this](const std::optional<KRBridgeParameters>& p) {
                    podcast_->pausePodcastWithProperties(p);
                },
            .pauseStream = [this] { playPause_->pauseStream(); },
            .updateTimelineModel = [this](const KRTimelineItemList& items) { updateTimelineModel(items); },
            .requestMoreTimelineEntries = [this] { requestMoreTimelineEntries(); },
            .topButtonsTapped = [this](ui::GestureRecognizer& r) { topButtons_->topButtonsTapped(r); },
            .createTopButtonsForChannel =
                [this](const auto& channel) { topButtons_->createTopButtonsForChannel(channel); },
        });
}

KRUI3ViewController::~KRUI3ViewController() = default;

// --- The popup ---

void KRUI3ViewController::openPopupViewWithUrl(const std::string& url) {
    platform::logf("Opening popup with %s", platform::loggableAddress(url).c_str());
    popup_->open(nullptr, url);
}

bool KRUI3ViewController::shouldAutorotate() const {
    // Fully shown: both opening steps have ended (a hidden popup keeps its alpha of 1).
    return popup_->state() == KRDrawerPopupPresenter::State::Shown;
}

unsigned KRUI3ViewController::supportedInterfaceOrientations() const {
    if (!shouldAutorotate()) return KRAppDelegate::PortraitOnly;
    auto* app = KRAppDelegate::current();
    return app && app->isVideoInFullScreenMode() ? KRAppDelegate::AllButUpsideDown
                                                 : KRAppDelegate::PortraitOnly;
}

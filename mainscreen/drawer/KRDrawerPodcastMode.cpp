/*
 * Switches the drawer screen between the live radio and an on-demand episode. A page's bridge
 * parameters become a KRPodcastBundle. playPodcastWithBundle then refuses non-web addresses or
 * resumes the episode already on. Otherwise it takes down any earlier episode, builds the
 * episode's now-playing view, image, blurred strip and bar over the root view from hooks_, starts
 * the offline player and orders the views. mode_, podcastBundle_ and the views built here are the
 * shared state. closePodcastAndPlayRadio undoes the build, stops the offline player and can
 * restart the radio; it returns at once in Live mode. Callbacks into this object hold it weakly,
 * so it must be owned by a std::shared_ptr.
 */
#include "mainscreen/drawer/KRDrawerPodcastMode.hpp"

#include "mainscreen/drawer/KRDrawerLayout.hpp"
#include "mainscreen/drawer/KRNowPlayingView.hpp"
#include "mainscreen/drawer/KRPodcastBarView.hpp"
#include "mainscreen/drawer/KRPodcastTimelineView.hpp"
#include "mainscreen/timeline/KRContentImageView.hpp"
#include "platform/Log.hpp"
#include "platform/Url.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "playback/QDRadioManager.hpp"
#include "radio/onair/KRElementImage.hpp"
#include "radio/onair/KRTimelineItem.hpp"
#include "radio/ui/UIButtonWithBlock.hpp"
#include "ui/Screen.hpp"

#include <algorithm>

namespace {

// Podcast mode's places on a 568-point phone (tablets in the second value); shorter phones move them
// up by what they lack of 568 points.
constexpr double kTallPhoneHeight = 568;
// Top of the episode strip on a 568-point phone. Tablets use KRDrawerLayout::TabletTimelineY
// instead, and both subtract shortBy().
constexpr double kBase = 448;
// The blur starts this far above the strip and is this much taller, so their bottoms meet: y = top
// - 16 and height h + 16 give a bottom of top + h.
constexpr double kBlurOverlap = 16;
// Phone and tablet frames of the episode bar. showEpisode lifts the chosen one by shortBy(), so y
// 405 becomes 317 on a 480-point screen.
const ui::Rect kBarFrame{12, 405, 237, 19}, kTabletBarFrame{50, 696, 573, 38};
constexpr double kNowPlayingWidth = 320, kNowPlayingHeight = 77;
// Phones cap the episode image at this height; tablets keep the content container's full height.
constexpr double kPhoneImageHeight = 221;
// Phone and tablet frames of the info button, in the episode image's coordinates.
const ui::Rect kInfoButton{4, 25, 34, 34}, kTabletInfoButton{4, 25, 68, 68};
constexpr double kBlurRadius = 6;
constexpr int kBlurIterations = 4;
// Alpha of the white veil laid inside the strip's blur.
constexpr double kVeilAlpha = 0.5;

// A missing key gives an empty string. A value that fails percent-unescaping is used as it stands.
std::string unescaped(const KRBridgeParameters& properties, const std::string& key) {
    auto found = properties.find(key);
    if (found == properties.end()) return {};
    const std::string& text = found->second;
    return platform::unescapePercent(text).value_or(text);
}

// What a phone shorter than 568 points lacks of it: podcast mode's places move up by as much.
double shortBy() {
    // Zero on any screen at least 568 points high; a 480-point screen gives 88.
    return std::max(0.0, kTallPhoneHeight - ui::Screen::main().bounds().height());
}

// A page names the episode's address; only web addresses are played from there.
bool isWebAddress(const std::string& address) {
    auto url = platform::Url::parse(address);
    return url && (url->scheme == "http" || url->scheme == "https") && !url->host.empty();
}

} // namespace

KRDrawerPodcastMode::KRDrawerPodcastMode(const KRDrawerOutlets& outlets, Hooks hooks)
    : outlets_(outlets)
    , hooks_(std::move(hooks)) {}

void KRDrawerPodcastMode::playPodcastWithProperties(const KRBridgeParameters& properties) {
    // Each field comes from its own key and is unescaped. A missing key leaves the field empty,
    // and an empty stream address later fails the web-address check.
    auto bundle = std::make_shared<KRPodcastBundle>();
    bundle->streamUrl = unescaped(properties, "path");
    bundle->imageUrl = unescaped(properties, "image");
    bundle->infoUrl = unescaped(properties, "url");
    bundle->title = unescaped(properties, "title");
    // podcastId is copied as given, without unescaping, and only when the key is present.
    if (auto id = properties.find("podcastId"); id != properties.end()) bundle->podcastId = id->second;
    playPodcastWithBundle(bundle);
}

// The parameters are not read: the call always pauses the offline player.
void KRDrawerPodcastMode::pausePodcastWithProperties(const std::optional<KRBridgeParameters>&) {
    KROfflinePlayer::sharedPlayer().pause();
    hooks_.updatePlayPauseButton();
}

void KRDrawerPodcastMode::playPodcastWithBundle(const std::shared_ptr<KRPodcastBundle>& bundle) {
    if (!bundle) return;
    platform::logf("Playing Podcast Bundle: %s", platform::loggableAddress(bundle->streamUrl).c_str());
    // Checked before anything changes, so a refused address leaves the current episode or radio as
    // it was.
    if (!isWebAddress(bundle->streamUrl)) {
        platform::logf("Refused podcast address from a page: %s",
                       platform::loggableAddress(bundle->streamUrl).c_str());
        return;
    }
    auto popup = outlets_.popupContentView.lock();
    // When an episode is on and the stream address is the same, playback only resumes and the
    // titles refresh; the views stay as built.
    if (mode_ == Mode::Podcast && podcastBundle_ && bundle->streamUrl == podcastBundle_->streamUrl)
        return resumeEpisode(*bundle);
    // Takes down an earlier episode's views and stops its player without restarting the radio,
    // since a new episode follows. In Live mode this does nothing.
    closePodcastAndPlayRadio(false);
    // Kept even when no root view follows; in that case mode_ stays Live and nothing plays.
    podcastBundle_ = bundle;
    if (popup) {
        popup->setPodcastBundle(bundle);
        popup->updateBottomBarWithPodcastTitle(bundle->title);
    }
    auto root = hooks_.rootView();
    if (!root) return;
    showEpisode(*root, *bundle);
    // Set once the views exist, so that a later closePodcastAndPlayRadio, which returns at once in
    // Live mode, takes them down.
    mode_ = Mode::Podcast;
    switchToEpisode(*bundle);
    bringEpisodeForward(*root);
    if (popup) popup->updateBottomBarState();
    hooks_.updatePlayPauseButton();
}

void KRDrawerPodcastMode::resumeEpisode(const KRPodcastBundle& bundle) {
    KROfflinePlayer::sharedPlayer().resume();
    if (auto popup = outlets_.popupContentView.lock()) {
        popup->updateBottomBarState();
        popup->updateBottomBarWithPodcastTitle(bundle.title);
    }
    hooks_.updatePlayPauseButton();
}

void KRDrawerPodcastMode::showEpisode(ui::View& root, const KRPodcastBundle& bundle) {
    auto titles = outlets_.channelTitleView.lock();
    // Placed at the live title view's y, or at the top when that view is gone. It shows while the
    // live titles are hidden below.
    podcastNowPlaying_ = ui::make<KRNowPlayingView>(
        ui::Rect{0, titles ? titles->frame().y() : 0, kNowPlayingWidth, kNowPlayingHeight});
    podcastNowPlaying_->setBackgroundColor(ui::Color::clear());
    podcastNowPlaying_->programTitle()->setText(bundle.title);
    root.addSubview(podcastNowPlaying_);

    showEpisodeImage(root, bundle);
    // The play button goes over the image just added.
    if (auto pause = outlets_.pauseButton.lock()) root.bringSubviewToFront(pause.get());
    if (titles) titles->setHidden(true);
    if (auto content = outlets_.contentContainer.lock()) content->setHidden(true);

    showEpisodeStrip(root);
    ui::Rect barFrame = ui::isTablet() ? kTabletBarFrame : kBarFrame;
    barFrame.origin.y -= shortBy();
    podcastPlayer_ = ui::make<KRPodcastBarView>(barFrame);
    // Links the bar to the popup's bottom bar, which is null when the popup is gone.
    podcastPlayer_->nowPlaying = outlets_.bottomBar();
    root.addSubview(podcastPlayer_);
}

void KRDrawerPodcastMode::showEpisodeImage(ui::View& root, const KRPodcastBundle& bundle) {
    auto content = outlets_.contentContainer.lock();
    ui::Rect imageFrame = content ? content->frame() : ui::Rect{};
    // For example, a 300-point-high content container gives a 221-point image on a phone.
    if (!ui::isTablet()) imageFrame.size.height = std::min(imageFrame.height(), kPhoneImageHeight);
    podcastContentView_ = ui::make<KRContentImageView>(imageFrame);
    KRTimelineItem item;
    item.elementType = "Music";
    item.image = std::make_shared<KRElementImage>();
    item.image->fullSizeUrl = bundle.imageUrl;
    podcastContentView_->configureWithTimelineItem(item, nullptr);
    podcastContentView_->setBackgroundColor(ui::Color::clear());
    hooks_.updateNowPlayingManager();
    // The info button and tap-to-open are added only when there is an info address.
    if (!bundle.infoUrl.empty()) addInfoButton(bundle.infoUrl);
    root.addSubview(podcastContentView_);
}

void KRDrawerPodcastMode::addInfoButton(const std::string& infoUrl) {
    std::weak_ptr<KRDrawerPodcastMode> weak = weak_from_this();
    // One action serves both the button and a tap on the image. It holds this object weakly and
    // opens the popup at the episode's info address.
    auto open = [weak, url = infoUrl] {
        if (auto mode = weak.lock()) mode->hooks_.openPopupViewWithUrl(url);
    };
    auto info = ui::make<UIButtonWithBlock>(ui::isTablet() ? kTabletInfoButton : kInfoButton);
    info->setImage(ui::Image::named("podcastInfoBTN"));
    info->setActionBlock(open);
    podcastContentView_->onTap = open;
    podcastContentView_->addSubview(info);
    std::weak_ptr<KRContentImageView> image = podcastContentView_;
    // The recogniser is attached to the image it calls, so it holds the image weakly.
    podcastContentView_->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([image](ui::GestureRecognizer& tap) {
            if (auto shown = image.lock()) shown->tapped(tap);
        }));
}

void KRDrawerPodcastMode::showEpisodeStrip(ui::View& root) {
    auto strip = outlets_.timelineContainer.lock();
    // For example, on a 480-point phone the strip top is 448 - 88 = 360.
    const double top = (ui::isTablet() ? KRDrawerLayout::TabletTimelineY : kBase) - shortBy();
    const ui::Rect stripFrame = strip ? strip->frame() : ui::Rect{};

    timelineBlurView_ = ui::make<ui::BlurView>(
        ui::Rect{stripFrame.x(), top - kBlurOverlap, stripFrame.width(), stripFrame.height() + kBlurOverlap});
    timelineBlurView_->setDynamic(true);
    // Blur stays off while radius, tint and iterations are set, and is turned on only after the
    // view is in the tree.
    timelineBlurView_->setBlurEnabled(false);
    timelineBlurView_->setBlurRadius(kBlurRadius);
    timelineBlurView_->setTintColor(ui::Color::clear());
    timelineBlurView_->setIterations(kBlurIterations);
    root.addSubview(timelineBlurView_);
    timelineBlurView_->setBlurEnabled(true);
    if (auto blur = outlets_.blurView.lock()) {
        // The veil takes its size from the screen's blur outlet, not from the strip blur it is
        // laid in.
        auto veil = ui::make<ui::View>(ui::Rect{0, 0, blur->bounds().width(), blur->bounds().height()});
        veil->setBackgroundColor(ui::Color::white(1, kVeilAlpha));
        timelineBlurView_->addSubview(veil);
    }

    podcastTimelineView_ = ui::make<KRPodcastTimelineView>(
        ui::Rect{stripFrame.x(), top, stripFrame.width(), stripFrame.height()});
    podcastTimelineView_->setBackgroundColor(ui::Color::clear());
    std::weak_ptr<KRDrawerPodcastMode> weak = weak_from_this();
    // An episode that plays to its end takes the episode views down and restarts the radio.
    podcastTimelineView_->setOnPodcastFinished([weak] {
        if (auto mode = weak.lock()) mode->closePodcastAndPlayRadio(true);
    });
    root.addSubview(podcastTimelineView_);
}

void KRDrawerPodcastMode::switchToEpisode(const KRPodcastBundle& bundle) {
    auto& radio = QDRadioManager::sharedManager();
    // toggleRadioStream flips the stream, so it is called only while the radio plays.
    if (radio.isPlaying()) radio.toggleRadioStream();
    KROfflinePlayer::sharedPlayer().playContentAtUrl(bundle.streamUrl,
                                                     platform::Dictionary{{"title", bundle.title}});
}

void KRDrawerPodcastMode::bringEpisodeForward(ui::View& root) {
    // The episode's views, the play button and its bar over the live screen, and the blur and the
    // popup over them all.
    auto pause = outlets_.pauseButton.lock();
    auto blur = outlets_.blurView.lock();
    auto popup = outlets_.popupContentView.lock();
    // Each view brought forward goes over the one before it, so the popup ends on top. Views that
    // are gone are skipped.
    for (const ui::View* front : std::initializer_list<const ui::View*>{
             timelineBlurView_.get(), podcastTimelineView_.get(), podcastContentView_.get(), pause.get(),
             podcastPlayer_.get(), blur.get(), popup.get()})
        if (front) root.bringSubviewToFront(front);
}

void KRDrawerPodcastMode::closePodcastAndPlayRadio(bool playRadio) {
    // Returns at once in Live mode, so repeated calls and calls with no episode do nothing.
    if (mode_ == Mode::Live) return;
    if (podcastContentView_) podcastContentView_->removeFromSuperview();
    podcastContentView_.reset();
    if (auto titles = outlets_.channelTitleView.lock()) titles->setHidden(false);
    if (auto content = outlets_.contentContainer.lock()) content->setHidden(false);
    if (podcastNowPlaying_) podcastNowPlaying_->removeFromSuperview();
    podcastNowPlaying_.reset();
    podcastPlayer_->removeFromSuperview();
    podcastPlayer_.reset();
    mode_ = Mode::Live;
    if (playRadio) {
        auto& radio = QDRadioManager::sharedManager();
        // Toggled only when the radio is silent, so a radio already playing is not stopped.
        if (!radio.isPlaying()) radio.toggleRadioStream();
        hooks_.updatePlayPauseButton();
        if (auto bar = outlets_.bottomBar()) bar->exitPodcastMode();
    }
    // The offline player stops whether or not the radio restarts.
    KROfflinePlayer::sharedPlayer().stop();
    for (auto* leaving : {static_cast<ui::View*>(podcastTimelineView_.get()),
                          static_cast<ui::View*>(timelineBlurView_.get())})
        if (leaving) leaving->removeFromSuperview();
    podcastTimelineView_.reset();
    timelineBlurView_.reset();
    // The live strip drops its episode controls, and the pages scroll to their newest end.
    if (auto strip = outlets_.timelineContainer.lock()) strip->hidePodcastUI();
    if (auto content = outlets_.contentContainer.lock()) content->scrollToEndAnimated(true);
    // The bar has put the live texts back: the lock screen takes them, with the newest page's
    // picture in place of the episode's, now rather than at the next track change.
    if (playRadio) hooks_.updateNowPlayingManager();
}

/*
 * Builds the band from a background picture under a dark veil, two text lines, three content
 * banners stacked at one spot and a play/pause button. Each part is placed through resizeFrame.
 * After construction, make wires the button, the live player's pause notice and the playback
 * registry through weak pointers. The three update methods each set the texts, the live/offline
 * flags, the button image and the visible banner, then push the marquee text to the lock-screen
 * title. Taps follow the image the button shows, not the flags.
 */
#include "mainscreen/classic/KRChannelOverviewView.hpp"

#include "playback/KRNowPlayingManager.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "playback/KRPlaybackManager.hpp"
#include "playback/NowPlayingCenter.hpp"
#include "playback/QDRadioManager.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "radio/onair/KRProgramInfo.hpp"
#include "radio/ui/UIFontKovra.hpp"
#include "ui/Screen.hpp"

namespace {

// The design canvas's origin in the closed strip, and the tablet's widening of its widths.
constexpr double PhoneOffsetX = 68, CanvasOffsetY = 814, TabletOffsetX = 136, TabletWidthFactor = 1.3;
// The dark veil over the background picture.
constexpr double VeilAlpha = 0.8;
// Grey level of the programme line's text.
constexpr double ProgramLineWhite = 0.733;

// Empty when the key is missing or its value is not a string.
std::string text(const platform::Dictionary& context, const char* key) {
    auto it = context.find(key);
    return it == context.end() ? std::string() : it->second.asString().value_or("");
}

} // namespace

// attach needs weak_from_this and shared_from_this, which only work once a shared_ptr owns the
// object, so it cannot run inside the constructor.
std::shared_ptr<KRChannelOverviewView> KRChannelOverviewView::make(const ui::Rect& frame) {
    auto view = std::make_shared<KRChannelOverviewView>(frame);
    view->attach();
    return view;
}

// Phone: design {155, 877, 406, 56} gives x 155/2 − 68 = 9.5, y (877 − 814)/2 = 31.5, size 203 ×
// 28. Tablet: the same rect gives x 19, y 63, width 406 × 1.3 = 527.8, height 56.
ui::Rect KRChannelOverviewView::resizeFrame(const ui::Rect& d) {
    if (ui::isTablet())
        return {d.x() - TabletOffsetX, d.y() - CanvasOffsetY, d.width() * TabletWidthFactor, d.height()};
    return {d.x() / 2 - PhoneOffsetX, (d.y() - CanvasOffsetY) / 2, d.width() / 2, d.height() / 2};
}

std::shared_ptr<ui::ImageView> KRChannelOverviewView::positionImageView(const char* name, ui::Point design) {
    auto view = ui::make<ui::ImageView>(ui::Image::named(name));
    // Only the origin is converted; the image keeps its own size.
    ui::Rect at = resizeFrame({design.x, design.y, 0, 0});
    view->setFrame({at.origin, view->frame().size});
    addSubview(view);
    return view;
}

KRChannelOverviewView::KRChannelOverviewView(const ui::Rect& frame)
    : ui::View(frame) {
    setBackgroundColor(ui::Color::black());
    setClipsToBounds(true);
    auto background = ui::make<ui::ImageView>(ui::Image::named("timelineBG.jpg"));
    background->setContentMode(ui::ContentMode::TopRight);
    addSubview(background);
    // Sized to the frame given at construction; white level 0 at alpha 0.8 is a black veil at 80%.
    auto veil = ui::make<ui::View>(ui::Rect(0, 0, frame.width(), frame.height()));
    veil->setBackgroundColor(ui::Color::white(0.0, VeilAlpha));
    addSubview(veil);

    currentTrackLabel_ = ui::make<KRScrollLabel>(resizeFrame({155, 877, 406, 56}));
    currentTrackLabel_->setFont(UIFontKovra::fontForElement(1));
    addSubview(currentTrackLabel_);
    currentProgramLabel_ = ui::make<ui::Label>(resizeFrame({255, 831, 306, 34}));
    currentProgramLabel_->setTextColor(ui::Color::white(ProgramLineWhite));
    currentProgramLabel_->setFont(UIFontKovra::fontForElement(2));
    addSubview(currentProgramLabel_);

    // All three banners share one design point; the update methods keep only one of them visible.
    direkteIV_ = positionImageView("direkte", {155, 831});
    podcastIV_ = positionImageView("podcastBanner", {155, 831});
    podcastIV_->setHidden(true);
    offlineIV_ = positionImageView("opptakBanner", {155, 831});
    offlineIV_->setHidden(true);
    openChannelImage_ = positionImageView("openChannels", {136, 902});

    // The strip starts out as live and playing, with the button showing "pause".
    onlineIsPlaying_ = true;
    pauseButton_ = ui::make<UIButtonWithBlock>(
        resizeFrame(ui::isTablet() ? ui::Rect(680, 848, 60, 72) : ui::Rect(564, 848, 60, 72)));
    pauseButton_->imageView().setContentMode(ui::ContentMode::AspectFit);
    setPausedButtonState(true);
    addSubview(pauseButton_);
}

void KRChannelOverviewView::attach() {
    // Every callback holds only a weak pointer and does nothing once the strip is gone.
    std::weak_ptr<View> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<KRChannelOverviewView>(weak.lock()); };
    pauseButton_->setActionBlock([self] {
        if (auto strip = self()) strip->buttonPressed();
    });
    // A pause from the live player turns the button to "play" and clears the live flag.
    QDRadioManager::sharedManager().setPauseNotify([self] {
        if (auto strip = self()) {
            strip->onlineIsPlaying_ = false;
            strip->setPausedButtonState(strip->onlineIsPlaying_);
        }
    });
    KRPlaybackManager::sharedManager().registerStreamIndicator(
        std::static_pointer_cast<KRChannelOverviewView>(shared_from_this()));
}

int KRChannelOverviewView::streamType() const {
    // A live stream gives 0. Otherwise, a visible podcast banner gives 1 and anything else gives
    // 2.
    if (liveStream_) return 0;
    return podcastIV_->isHidden() ? 2 : 1;
}

void KRChannelOverviewView::setPausedButtonState(bool playing) {
    showsPause_ = playing;
    pauseButton_->setImage(ui::Image::named(playing ? "pause" : "play"));
}

void KRChannelOverviewView::buttonPressed() {
    // A tap does what the button shows. The image follows the players (content that ended, a
    // pause from the keyboard or the desktop) where the flags below are not told.
    const bool play = !showsPause_;
    if (liveStream_) {
        onlineIsPlaying_ = play;
        setPausedButtonState(onlineIsPlaying_);
        controlLiveStream();
    } else {
        offlineIsPlaying_ = play;
        setPausedButtonState(offlineIsPlaying_);
        controlOfflineContent();
    }
}

void KRChannelOverviewView::controlLiveStream() {
    // Acts on onlineIsPlaying_ as it stands, so callers set that flag first; each call is also
    // reported to the ad manager.
    if (onlineIsPlaying_)
        QDRadioManager::sharedManager().playRadioStreamWithAlarmFallback(nullptr, 1.0f);
    else
        QDRadioManager::sharedManager().pauseRadioStream();
    KRAdManager::actionCompleted();
}

void KRChannelOverviewView::controlOfflineContent() {
    if (offlineIsPlaying_)
        KROfflinePlayer::sharedPlayer().resume();
    else
        KROfflinePlayer::sharedPlayer().pause();
    KRAdManager::actionCompleted();
}

void KRChannelOverviewView::setTexts(const std::string& track, const std::string& program) {
    // The marquee is restarted after each new text.
    currentTrackLabel_->setScollText(track);
    currentProgramLabel_->setText(program);
    currentTrackLabel_->beginScrolling();
}

void KRChannelOverviewView::showLiveBanners() {
    podcastIV_->setHidden(true);
    offlineIV_->setHidden(true);
    direkteIV_->setHidden(false);
    openChannelImage_->setHidden(false);
}

void KRChannelOverviewView::publishTitle() {
    auto& nowPlaying = KRNowPlayingManager::sharedManager();
    nowPlaying.setValue(currentTrackLabel_->srcText(), media::nowplaying::Title);
    nowPlaying.apply();
}

void KRChannelOverviewView::updateWithProgramInfo(const KRProgramInfo& info, bool paused) {
    // Artist "A", title "B", programme "P" show "A - B" over "P"; with no artist the marquee shows
    // "P" and the second line is empty.
    if (!info.artist.empty())
        setTexts(info.artist + " - " + info.title, info.programName);
    else
        setTexts(info.programName, "");
    liveStream_ = true;
    // paused drives both the flag and the button, so they agree after a live update.
    onlineIsPlaying_ = !paused;
    setPausedButtonState(!paused);
    showLiveBanners();
    publishTitle();
}

void KRChannelOverviewView::updateWithOfflineContext(const platform::Dictionary& context,
                                                     bool offlinePlaying) {
    setTexts(text(context, "title"), text(context, "program"));
    liveStream_ = false;
    // Clearing the live flag before controlLiveStream pauses the radio, so it stops before the
    // offline content takes over.
    onlineIsPlaying_ = false;
    controlLiveStream();
    offlineIsPlaying_ = offlinePlaying;
    setPausedButtonState(offlinePlaying);
    // The podcast banner shows when the offline player has a virtual channel; otherwise the
    // recording banner shows.
    const bool podcast = KROfflinePlayer::sharedPlayer().virtualChannel() != nullptr;
    podcastIV_->setHidden(!podcast);
    offlineIV_->setHidden(podcast);
    direkteIV_->setHidden(true);
    openChannelImage_->setHidden(true);
    std::weak_ptr<View> weak = weak_from_this();
    // The offline player's pause changes from then on set the button here, through a weak pointer.
    KROfflinePlayer::sharedPlayer().setPauseStatusChanged([weak](bool paused) {
        if (auto strip = std::static_pointer_cast<KRChannelOverviewView>(weak.lock()))
            strip->setPausedButtonState(!paused);
    });
    publishTitle();
}

void KRChannelOverviewView::updateWithOnlineContext(const platform::Dictionary& context) {
    setTexts(text(context, "title"), text(context, "program"));
    liveStream_ = true;
    onlineIsPlaying_ = false;
    // The radio is paused and the button shows "play" until something starts it.
    controlLiveStream();
    offlineIsPlaying_ = false;
    setPausedButtonState(false);
    showLiveBanners();
    publishTitle();
}

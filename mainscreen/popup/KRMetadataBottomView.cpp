/*
 * Builds and drives the mini-player bar. configure, which fromLayout runs, makes the close mark,
 * three right-aligned labels and the play/pause button, and layoutSubviews places them. Online,
 * updateWithProgramInfo fills the lines and the lock-screen values and keeps a copy of the info.
 * updateWithPodcastTitle turns on podcast mode, in which incoming info is stored but not shown,
 * until exitPodcastMode replays the kept copy. The button toggles the offline player in podcast
 * mode and the radio stream otherwise.
 */
#include "mainscreen/popup/KRMetadataBottomView.hpp"

#include "mainscreen/timeline/UpperCase.hpp"
#include "platform/Log.hpp"
#include "playback/KRNowPlayingManager.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "playback/NowPlayingCenter.hpp"
#include "playback/QDRadioManager.hpp"
#include "radio/catalogue/KRBackgroundSkinManager.hpp"
#include "radio/onair/KRProgramInfo.hpp"
#include "radio/onair/KRTimelineItem.hpp"
#include "radio/ui/UIImageSimpleResize.hpp"
#include "radio/ui/UILabelLabelWithStyle.hpp"
#include "ui/Image.hpp"
#include "ui/Screen.hpp"

namespace {
// Phone values; tablets double them.
constexpr double kMargin = 8, kTop = 9, kGap = 18;
// Doubles a phone measure on tablets, so 8 becomes 16.
double scaled(double value) {
    return ui::isTablet() ? 2 * value : value;
}
double buttonSide() {
    return ui::isTablet() ? KRMetadataBottomView::TabletButtonSide : KRMetadataBottomView::ButtonSide;
}
} // namespace

std::shared_ptr<KRMetadataBottomView> KRMetadataBottomView::fromLayout(const ui::Rect& frame) {
    auto view = ui::make<KRMetadataBottomView>(frame);
    view->configure();
    return view;
}

KRMetadataBottomView::KRMetadataBottomView(const ui::Rect& frame)
    : View(frame) {}

void KRMetadataBottomView::configure() {
    closeButton_ = ui::make<ui::ImageView>(ui::Image::named("lukkBar"));
    // Beside the tablet's doubled button the mark is doubled too, as a finger's target.
    const ui::Size mark = closeButton_->frame().size;
    closeButton_->setFrame({0, 0, scaled(mark.width), scaled(mark.height)});
    addSubview(closeButton_);
    // Each line is made, styled, right-aligned and added here; layoutSubviews gives it its frame.
    auto line = [this](std::shared_ptr<ui::Label>& label, const char* style) {
        label = ui::make<ui::Label>();
        UILabelLabelWithStyle::setStyle(*label, style);
        label->setTextAlignment(ui::TextAlignment::Right);
        addSubview(label);
    };
    line(trackTitle_, "MetadataTitleText");
    line(trackArtist_, "MetadataArtistText");
    line(programTitle_, "MetadataTitleText");
    playPauseButton_ = ui::make<ui::Button>(ui::Rect(0, 0, buttonSide(), buttonSide()));
    // The button goes with the bar; a weak reference keeps the bar from holding itself.
    std::weak_ptr<View> weak = sharedPtr();
    playPauseButton_->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = std::static_pointer_cast<KRMetadataBottomView>(weak.lock()))
            self->pauseButtonPressed();
    });
    addSubview(playPauseButton_);
    setNeedsLayout();
}

void KRMetadataBottomView::layoutSubviews() {
    // A view made without configure has no subviews, and layout leaves it alone.
    if (!playPauseButton_) return;
    const double W = bounds().width(), H = bounds().height();
    const ui::Size button = playPauseButton_->frame().size;
    // Example, on a phone with W 320, H 60, a 44-point button and a 20-point close mark: the
    // button sits at x 276, y 8; the labels start at x 28 with width 320 - 52 - 28 = 240; L = (60
    // - 18) / 2 = 21; the track title is at y 9 and the artist at y 30.
    playPauseButton_->setFrame({W - button.width, (H - button.height) / 2, button.width, button.height});
    const double cw = closeButton_->frame().width();
    const double m = scaled(kMargin), top = scaled(kTop);
    const double x = cw + m;
    const double width = W - (button.width + m) - (cw + m);
    const double L = (H - scaled(kGap)) / 2;
    trackTitle_->setFrame({x, top, width, L});
    trackArtist_->setFrame({x, top + L, width, L});
    // The programme line sits half a line lower, between the two track lines. It is filled only
    // when both of them are empty, so the lines never show at once.
    programTitle_->setFrame({x, top + L / 2, width, L});
}

void KRMetadataBottomView::showLines(const std::string& title, const std::string& artist,
                                     const std::string& program) {
    // Does nothing on a bar that was never configured.
    if (!trackTitle_) return;
    trackTitle_->setText(title);
    trackArtist_->setText(artist);
    programTitle_->setText(program);
}

void KRMetadataBottomView::updateWithProgramInfo(const KRProgramInfo& info, bool) {
    // Restoring the kept information passes that very object: keep it, never free it under the caller.
    if (onlineProgramInfo_.get() != &info) onlineProgramInfo_ = std::make_shared<KRProgramInfo>(info);
    // In podcast mode the info is only stored; exitPodcastMode shows it later.
    if (podcastMode_ || !trackTitle_) return;
    auto& lockScreen = KRNowPlayingManager::sharedManager();
    // With an artist, the upper-cased track title and the artist fill the two track lines. Without
    // one, the programme element's hosts go under the programme name. With no hosts either, the
    // programme name stands alone on the middle line and the lock-screen artist is cleared.
    if (!info.artist.empty()) {
        const std::string title = upperCased(info.title);
        showLines(title, info.artist, "");
        lockScreen.setValue(title, media::nowplaying::Title);
        lockScreen.setValue(info.artist, media::nowplaying::Artist);
    } else {
        KRTimelineItem item;
        if (info.element) item.configureWithProgramElement(*info.element);
        const auto hosts = item.formattedHostNames();
        // The element's programme name comes first, then info.programName.
        const std::string program = upperCased(item.program.empty() ? info.programName : item.program);
        if (hosts && !hosts->empty()) {
            showLines(program, *hosts, "");
            lockScreen.setValue(*hosts, media::nowplaying::Artist);
        } else {
            showLines("", "", program);
            lockScreen.setValue(platform::Value(), media::nowplaying::Artist);
        }
        lockScreen.setValue(program, media::nowplaying::Title);
    }
    // Both title lines take the channel's title colour; the artist line keeps its style's colour.
    const ui::Color colour = KRBackgroundSkinManager::titleColorForChannelId(info.channelId);
    programTitle_->setTextColor(colour);
    trackTitle_->setTextColor(colour);
}

void KRMetadataBottomView::updatePodcastTime(const std::string& elapsed, const std::string& duration) {
    // The two strings are joined as given, so the caller supplies any separator.
    if (trackArtist_) trackArtist_->setText(elapsed + duration);
}

void KRMetadataBottomView::updateWithPodcastTitle(const std::string& title) {
    podcastMode_ = true;
    showLines(title, "", "");
    auto& lockScreen = KRNowPlayingManager::sharedManager();
    lockScreen.setValue(title, media::nowplaying::Title);
    lockScreen.setValue(platform::Value(), media::nowplaying::Artist);
    // Unlike updateWithProgramInfo, this method pushes the lock-screen values at once.
    lockScreen.apply();
    updatePlayPauseButton();
}

void KRMetadataBottomView::exitPodcastMode() {
    podcastMode_ = false;
    // Shows the last programme info again; nothing changes if none has arrived.
    if (onlineProgramInfo_) updateWithProgramInfo(*onlineProgramInfo_, false);
}

void KRMetadataBottomView::updatePlayPauseButton() {
    const bool paused = podcastMode_ ? !KROfflinePlayer::sharedPlayer().isPlaying()
                                     : QDRadioManager::sharedManager().pausedOrEnded();
    platform::logf("Updating miniplayer state: Podcast = %d  Paused = %d", podcastMode_ ? 1 : 0,
                   paused ? 1 : 0);
    // The image name is recorded even when there is no button to show it.
    playPauseImageName_ = paused ? "play_btn_n" : "pause_btn_n";
    if (!playPauseButton_) return;
    // A missing image leaves the button's current picture in place. A found image is resized to
    // the platform's button side.
    if (auto image = ui::Image::named(playPauseImageName_))
        playPauseButton_->setImage(
            UIImageSimpleResize::simpleResizeWithAlphaToSize(*image, {buttonSide(), buttonSide()}));
}

void KRMetadataBottomView::pauseButtonPressed() {
    // shouldStopWebAudio runs before the toggle. The button is refreshed after the toggle, and
    // onPauseButtonToggle runs last.
    if (shouldStopWebAudio) shouldStopWebAudio();
    if (podcastMode_)
        KROfflinePlayer::sharedPlayer().togglePlayback();
    else
        QDRadioManager::sharedManager().toggleRadioStream();
    updatePlayPauseButton();
    if (onPauseButtonToggle) onPauseButtonToggle();
}

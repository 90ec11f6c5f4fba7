#include "mainscreen/classic/KRClassicPodcastBarHost.hpp"

#include "mainscreen/classic/ClassicMetrics.hpp"
#include "mainscreen/classic/KRClassicToolbar.hpp"
#include "mainscreen/classic/KRPodcastPlayer.hpp"
#include "platform/Log.hpp"
#include "playback/KRPlaybackManager.hpp"

namespace {

double barHeight() {
    return classic::pick(57, 123);
}

} // namespace

KRClassicPodcastBarHost::KRClassicPodcastBarHost(ui::ViewPtr framedView, ui::ViewPtr timelinePanel,
                                                 ui::ViewPtr contentPanel, ui::Rect fullContentFrame,
                                                 std::shared_ptr<KRClassicToolbar> toolbar)
    : framedView_(std::move(framedView))
    , timelinePanel_(std::move(timelinePanel))
    , contentPanel_(std::move(contentPanel))
    , fullContentFrame_(fullContentFrame)
    , toolbar_(std::move(toolbar)) {}

void KRClassicPodcastBarHost::removeBar() {
    if (!bar_) return;
    bar_->removeFromSuperview();
    bar_.reset();
}

void KRClassicPodcastBarHost::open() {
    removeBar();
    const double height = barHeight();
    // The band gives up the bar's height at its bottom, and the closed toolbar moves up with it:
    // the bar takes that room, just above the thumbnail strip. (The channel strip stands at the
    // top of this screen, so there is no room above it.)
    const ui::Rect strip =
        timelinePanel_->superview()->convertRectTo(timelinePanel_->frame(), framedView_.get());
    bar_ = ui::make<KRPodcastPlayer>(ui::Rect(0, strip.y() - height, framedView_->bounds().width(), height));
    framedView_->addSubview(bar_);
    KRPlaybackManager::sharedManager().makeStreamCurrent(bar_);
    const ui::Rect content = contentPanel_->frame();
    platform::logf("Existing content frame = (%g, %g, %g, %g)", content.x(), content.y(), content.width(),
                   content.height());
    // The panel shrinks once per podcast mode: a bar that replaces another takes the same room.
    if (!shrunk_) {
        contentPanel_->setFrame({content.x(), content.y(), content.width(), content.height() - height});
        shrunk_ = true;
    }
    toolbar_->updateContentViewHeight(*contentPanel_);
}

void KRClassicPodcastBarHost::close() {
    if (!bar_) return;
    removeBar();
    contentPanel_->setFrame(fullContentFrame_);
    shrunk_ = false;
    toolbar_->updateContentViewHeight(*contentPanel_);
}

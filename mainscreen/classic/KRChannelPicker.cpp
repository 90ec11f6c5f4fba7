/*
 * Lays out the channel tiles in a horizontal scroller, with a collapse overlay at its right and
 * the overview band beside it. It switches between a closed state and an open one with two chained
 * animations. Closed, the scroller is one tile wide with the band beside it; open, the scroller is
 * full width and the band is pushed off to the right. Tile taps, overlay taps and swipes reach
 * tileTapped and the transition methods through weak pointers. Picks go through channelSelected to
 * the shared selection object, which reports programmes back to the band. On-demand mode is a flag
 * that blocks artwork updates and ends on the next pick.
 */
#include "mainscreen/classic/KRChannelPicker.hpp"

#include "mainscreen/classic/ClassicMetrics.hpp"
#include "platform/Log.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "ui/Animation.hpp"

#include <algorithm>

namespace {

double tileWidth() {
    return classic::pick(68, 136);
}
// Room after the last tile so that it can scroll clear of the close handle.
double extraScrollWidth() {
    // Phone 52, tablet 104 points past the last tile.
    return classic::pick(52, 104);
}

} // namespace

KRChannelPicker::KRChannelPicker(const ui::Rect& frame)
    : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    // The selection exists from member initialisation, but programme reports reach the band only
    // after configureWithChannels has built it; before that they are dropped.
    selection_->setProgramView([this](const KRProgramInfo& program, bool paused) {
        if (channelOverview_) channelOverview_->updateWithProgramInfo(program, paused);
    });
}

void KRChannelPicker::configureWithChannels(const KRChannelList& channels) {
    const double W = bounds().width(), H = bounds().height(), T = tileWidth();
    channelScroller_ = ui::make<ui::ScrollView>(ui::Rect(0, 0, W, H));
    channelScroller_->setShowsHorizontalScrollIndicator(false);
    channelScroller_->setBackgroundColor(ui::Color::whiteColor());
    channelItems_.reserve(channels.size());
    std::weak_ptr<View> weakSelf = weak_from_this();
    for (size_t i = 0; i < channels.size(); ++i) {
        // Tile i sits at x = i·T; on a phone (T = 68) the third tile starts at 136.
        auto item = ui::make<KRChannelPickerItem>(ui::Rect(i * T, 0, T, H));
        item->setChannelItem(channels[i]);
        std::weak_ptr<KRChannelPickerItem> weakItem = item;
        // The picker and the tile are both held weakly; a tap after either is gone does nothing.
        item->setChannelSelectedBlock([weakSelf, weakItem](const std::shared_ptr<KRChannelInfo>& channel) {
            auto self = std::static_pointer_cast<KRChannelPicker>(weakSelf.lock());
            if (auto tile = weakItem.lock(); self && tile) self->tileTapped(tile, channel);
        });
        channelScroller_->addSubview(item);
        channelItems_.push_back(item);
    }
    // Five channels on a phone give 5 × 68 + 52 = 392 points of content.
    channelScroller_->setContentSize({channels.size() * T + extraScrollWidth(), H});
    addSubview(channelScroller_);

    pickerOverlayView_ = ui::make<ui::ImageView>(ui::Image::named("channelsCollapse1"));
    const ui::Size overlay = pickerOverlayView_->frame().size;
    // Placed so it reaches one point past the right edge; forceClosedState moves it off to x = W.
    pickerOverlayView_->setFrame({W - overlay.width + 1, 0, overlay.width, overlay.height});
    pickerOverlayView_->setUserInteractionEnabled(true);
    pickerOverlayView_->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weakSelf](ui::GestureRecognizer& tap) {
            auto self = std::static_pointer_cast<KRChannelPicker>(weakSelf.lock());
            if (!self || tap.state() != ui::GestureState::Ended) return;
            platform::log("Overview tapped");
            self->transitionToClosedStateWithItem(self->selectedChannelPickerItem());
        }));
    addSubview(pickerOverlayView_);

    // Built at x = W, off the right edge; forceClosedState moves it next to the first tile.
    channelOverview_ = KRChannelOverviewView::make({W, 0, W - T, H});
    addSubview(channelOverview_);

    auto swipeToOpen = [weakSelf](ui::GestureRecognizer& swipe) {
        auto self = std::static_pointer_cast<KRChannelPicker>(weakSelf.lock());
        if (self && swipe.state() == ui::GestureState::Ended)
            self->transitionToOpenStateWithItem(self->selectedChannelPickerItem());
    };
    // One swipe closure serves two recognizers: this one on the band, and one kept for the
    // scroller that forceClosedState attaches.
    channelOverview_->addGestureRecognizer(std::make_shared<ui::SwipeGestureRecognizer>(swipeToOpen));
    swipeGesture_ = std::make_shared<ui::SwipeGestureRecognizer>(swipeToOpen);

    // Closed first, so the first pick lands on a strip already in its closed layout.
    forceClosedState();
    if (channels.empty()) {
        // Nothing to pick: the overview says so instead of showing a stale programme.
        channelOverview_->updateWithOnlineContext({{"title", "Ingen kanaler"}, {"program", ""}});
        return;
    }
    channelSelected(channels.front());
    // The first tile is remembered as picked only when at least one channel exists.
    selectedItem_ = channelItems_.front();
}

void KRChannelPicker::forceClosedState() {
    // Closed layout: the scroller is narrowed to one tile, the band fills the rest, the overlay
    // sits at x = W out of view and scrolling is off.
    const double W = bounds().width(), H = bounds().height(), T = tileWidth();
    closedState_ = true;
    const ui::Size overlay = pickerOverlayView_->frame().size;
    pickerOverlayView_->setFrame({W, 0, overlay.width, overlay.height});
    channelScroller_->setFrame({0, 0, T, H});
    channelOverview_->setFrame({T, 0, W - T, H});
    channelScroller_->setScrollEnabled(false);
    // The info label goes on the first tile, whatever was picked.
    if (!channelItems_.empty()) channelItems_.front()->setShowInfoLabel(true);
    channelScroller_->addGestureRecognizer(swipeGesture_);
}

// Opening slides first, then brings the overlay in once the slide completes.
void KRChannelPicker::transitionToOpenStateWithItem(const std::shared_ptr<KRChannelPickerItem>& item) {
    const double W = bounds().width(), H = bounds().height(), T = tileWidth();
    closedState_ = false;
    std::weak_ptr<View> weakSelf = weak_from_this();
    ui::animate(
        SlideDuration,
        [&] {
            channelScroller_->setFrame({0, 0, W, H});
            channelOverview_->setFrame({W, 0, W - T, H});
            channelScroller_->setScrollEnabled(true);
            // The closed strip scrolled the picked tile to its left edge; open, the row shows as
            // much of itself as fits, never the white past its end.
            const double widest = std::max(0.0, channelScroller_->contentSize().width - W);
            const ui::Point offset = channelScroller_->contentOffset();
            if (offset.x > widest) channelScroller_->setContentOffset({widest, offset.y});
            if (item) item->setShowInfoLabel(false);
        },
        [weakSelf, W](bool) {
            auto self = std::static_pointer_cast<KRChannelPicker>(weakSelf.lock());
            if (!self) return;
            ui::animate(OverlayDuration, [&] {
                const ui::Size overlay = self->pickerOverlayView_->frame().size;
                self->pickerOverlayView_->setFrame({W - overlay.width + 1, 0, overlay.width, overlay.height});
            });
        });
}

// Closing reverses the order: the overlay leaves and the tile is scrolled to the left edge, then
// the scroller narrows to that one tile.
void KRChannelPicker::transitionToClosedStateWithItem(const std::shared_ptr<KRChannelPickerItem>& item) {
    const double W = bounds().width(), H = bounds().height(), T = tileWidth();
    closedState_ = true;
    std::weak_ptr<View> weakSelf = weak_from_this();
    std::weak_ptr<KRChannelPickerItem> weakItem = item;
    ui::animate(
        OverlayDuration,
        [&] {
            const ui::Size overlay = pickerOverlayView_->frame().size;
            pickerOverlayView_->setFrame({W, 0, overlay.width, overlay.height});
            // With the scroller one tile wide, an offset of the tile's x shows exactly that tile.
            if (item) channelScroller_->setContentOffset({item->frame().x(), 0});
        },
        [weakSelf, weakItem, W, H, T](bool) {
            auto self = std::static_pointer_cast<KRChannelPicker>(weakSelf.lock());
            if (!self) return;
            ui::animate(SlideDuration, [&] {
                self->channelScroller_->setFrame({0, 0, T, H});
                self->channelOverview_->setFrame({T, 0, W - T, H});
                self->channelScroller_->setScrollEnabled(false);
                if (auto tile = weakItem.lock()) tile->setShowInfoLabel(true);
            });
        });
}

void KRChannelPicker::tileTapped(const std::shared_ptr<KRChannelPickerItem>& item,
                                 const std::shared_ptr<KRChannelInfo>& channel) {
    platform::logf("Channel %s tapped", channel->channelName.c_str());
    // A tap on the closed strip only opens it; nothing is picked until a tile is tapped while
    // open.
    if (closedState_) {
        transitionToOpenStateWithItem(item);
        return;
    }
    channelSelected(channel);
    selectedItem_ = item;
    transitionToClosedStateWithItem(item);
}

void KRChannelPicker::channelSelected(const std::shared_ptr<KRChannelInfo>& channel) {
    KRAdManager::actionCompleted();
    // Read before the pick changes it, so the selection knows whether this is the first pick.
    const bool hadSelection = selectedChannel() != nullptr;
    bool endedOnDemand = false;
    // A pick ends on-demand mode: tile labels are cleared, the offline player is stopped, the
    // screen closes its podcast player and the selection is cleared, in that order.
    if (offlineContentMode_) {
        offlineContentMode_ = false;
        for (auto& item : channelItems_)
            item->setShowPodcastLabel(false, false);
        KROfflinePlayer::sharedPlayer().stop();
        if (auto screen = delegate()) screen->closePodcastPlayer();
        selection_->clear();
        endedOnDemand = true;
    }
    // Back from on-demand content the pick starts the radio: the overview shows it playing.
    selection_->pick(channel, hadSelection, endedOnDemand);
}

// Matches by pointer identity, not by name; returns null when no tile holds that channel.
std::shared_ptr<KRChannelPickerItem> KRChannelPicker::itemForChannel(const KRChannelInfo* channel) const {
    for (const auto& item : channelItems_)
        if (item->channelInfo().get() == channel) return item;
    return nullptr;
}

void KRChannelPicker::updateChannelMetadata(const KRChannelList& changed) {
    // Artwork and tile metadata stay as they are while on-demand content is shown.
    if (offlineContentMode_) return;
    artwork_.update(changed, [this](const KRChannelInfo& channel) {
        if (auto item = itemForChannel(&channel)) item->updateMetadataForChannel(channel);
    });
}

void KRChannelPicker::showOfflineContent() {
    offlineContentMode_ = true;
    // The band takes its texts from the offline player's content info and shows it as playing.
    channelOverview_->updateWithOfflineContext(KROfflinePlayer::sharedPlayer().contentInfo(), true);
    for (auto& item : channelItems_)
        item->setShowPodcastLabel(true, false);
}

void KRChannelPicker::showOfflineContentWithTitle(const std::string& title) {
    offlineContentMode_ = true;
    // The title alone is shown, paused, with an empty programme line.
    channelOverview_->updateWithOfflineContext({{"title", title}, {"program", ""}}, false);
    for (auto& item : channelItems_)
        item->setShowPodcastLabel(true, false);
}

void KRChannelPicker::showOnlineContentWithTitle(const std::string& title) {
    offlineContentMode_ = false;
    channelOverview_->updateWithOnlineContext({{"title", title}, {"program", ""}});
}

void KRChannelPicker::showOnlineProgramContent(bool paused) {
    auto selected = selectedChannel();
    // The band is updated only when the selected channel has a current programme; tile podcast
    // labels are cleared either way.
    if (selected && selected->currentProgram)
        channelOverview_->updateWithProgramInfo(*selected->currentProgram, paused);
    for (auto& item : channelItems_)
        item->setShowPodcastLabel(false, false);
}

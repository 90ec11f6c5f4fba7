#pragma once
// The channel strip at the top of the classic screen. Closed, it shows the selected channel's tile
// and the overview band beside it; open, every channel's tile in a scrolling row. It owns the pick
// flow (ad action, leaving on-demand mode, selecting, telling the screen, handing the stream to the
// live player, skin), follows the catalogue's on-air updates and loads the changed channels'
// artwork, the selected channel's first. A pick of a channel that shares the selected one's name
// changes nothing. Main thread only.

#include "mainscreen/classic/KRChannelOverviewView.hpp"
#include "mainscreen/classic/KRChannelPickerItem.hpp"
#include "mainscreen/timeline/KRChannelSelection.hpp"
#include "mainscreen/timeline/KRTimelineArtworkChain.hpp"
#include "ui/ScrollView.hpp"

#include <memory>
#include <vector>

class KRChannelPicker : public ui::View {
public:
    // Durations of the two halves of opening and closing.
    static constexpr double SlideDuration = 0.616;
    static constexpr double OverlayDuration = 0.25;

    explicit KRChannelPicker(const ui::Rect& frame);
    std::string className() const override { return "KRChannelPicker"; }

    void setDelegate(std::weak_ptr<KRMainControllerDelegate> delegate) {
        selection_->setDelegate(std::move(delegate));
    }
    // Builds the strip, closes it and picks the first channel. An empty list leaves the strip with
    // only its overview, telling that there are no channels.
    void configureWithChannels(const KRChannelList& channels);
    void updateChannelMetadata(const KRChannelList& changed);
    void channelSelected(const std::shared_ptr<KRChannelInfo>& channel);

    void showOfflineContent();
    void showOfflineContentWithTitle(const std::string& title);
    void showOnlineContentWithTitle(const std::string& title);
    void showOnlineProgramContent(bool paused);

    void forceClosedState();
    void transitionToOpenStateWithItem(const std::shared_ptr<KRChannelPickerItem>& item);
    void transitionToClosedStateWithItem(const std::shared_ptr<KRChannelPickerItem>& item);
    void tileTapped(const std::shared_ptr<KRChannelPickerItem>& item,
                    const std::shared_ptr<KRChannelInfo>& channel);

    std::shared_ptr<KRChannelInfo> selectedChannel() const { return selection_->selectedChannel(); }
    std::shared_ptr<KRChannelPickerItem> selectedChannelPickerItem() const { return selectedItem_.lock(); }
    bool offlineContentMode() const { return offlineContentMode_; }
    void setOfflineContentMode(bool on) { offlineContentMode_ = on; }
    bool closedState() const { return closedState_; }
    const std::vector<std::shared_ptr<KRChannelPickerItem>>& channelItems() const { return channelItems_; }
    const std::shared_ptr<KRChannelOverviewView>& channelOverview() const { return channelOverview_; }
    const std::shared_ptr<ui::ScrollView>& channelScroller() const { return channelScroller_; }
    const std::shared_ptr<ui::ImageView>& pickerOverlayView() const { return pickerOverlayView_; }

private:
    std::shared_ptr<KRChannelPickerItem> itemForChannel(const KRChannelInfo* channel) const;
    std::shared_ptr<KRMainControllerDelegate> delegate() const { return selection_->delegate(); }

    bool closedState_ = true;
    bool offlineContentMode_ = false;
    std::shared_ptr<ui::ScrollView> channelScroller_;
    std::shared_ptr<ui::ImageView> pickerOverlayView_;
    std::vector<std::shared_ptr<KRChannelPickerItem>> channelItems_;
    std::shared_ptr<KRChannelOverviewView> channelOverview_;
    std::weak_ptr<KRChannelPickerItem> selectedItem_;
    std::shared_ptr<ui::SwipeGestureRecognizer> swipeGesture_;
    std::shared_ptr<KRChannelSelection> selection_ = std::make_shared<KRChannelSelection>();
    KRTimelineArtworkChain artwork_{selection_};
};

#pragma once
// The drawer screen's slide-out list of channels. A pick tells the ad scheduler of a user action,
// closes the screen's podcast player and, for a different channel, selects it, tells the now-playing
// bar and the screen, hands the stream to the live player, starts it unless the listener paused it,
// and selects the channel's skin. Every on-air update refreshes the rows, loads the changed
// channels' artwork (the selected channel's first) and reports the selected channel's track change
// to the screen. The screen and the bar are held weakly. Main thread only.

#include "mainscreen/drawer/KRChannelPickerElement.hpp"
#include "mainscreen/timeline/KRChannelSelection.hpp"
#include "mainscreen/timeline/KRNowPlayingDelegate.hpp"
#include "mainscreen/timeline/KRTimelineArtworkChain.hpp"
#include "ui/ScrollView.hpp"

#include <memory>
#include <vector>

class KRPopoutChannelPicker : public ui::View {
public:
    // The list starts below a white band that fades into it; both double on tablets.
    static constexpr double TopBand = 20;

    explicit KRPopoutChannelPicker(const ui::Rect& frame = {});
    std::string className() const override { return "KRPopoutChannelPicker"; }

    void configureWithChannels(const KRChannelList& channels);
    void channelSelected(const std::shared_ptr<KRChannelInfo>& channel);
    void updateChannelMetadata(const KRChannelList& changed);
    std::shared_ptr<KRChannelPickerElement> channelPickerItemForChannel(const KRChannelInfo* channel) const;

    std::shared_ptr<KRChannelInfo> selectedChannel() const { return selection_->selectedChannel(); }
    const std::shared_ptr<ui::ScrollView>& channelList() const { return channelList_; }
    const std::vector<std::shared_ptr<KRChannelPickerElement>>& channelItems() const { return channelItems_; }
    void setDelegate(std::weak_ptr<KRMainControllerDelegate> delegate) {
        selection_->setDelegate(std::move(delegate));
    }
    void setNowPlayingDelegate(std::weak_ptr<KRNowPlayingDelegate> delegate) {
        nowPlayingDelegate_ = std::move(delegate);
    }

private:
    std::weak_ptr<KRPopoutChannelPicker> weakSelf();

    std::shared_ptr<ui::ScrollView> channelList_;
    std::vector<std::shared_ptr<KRChannelPickerElement>> channelItems_;
    std::shared_ptr<KRChannelSelection> selection_ = std::make_shared<KRChannelSelection>();
    KRTimelineArtworkChain artwork_{selection_};
    std::weak_ptr<KRNowPlayingDelegate> nowPlayingDelegate_;
};

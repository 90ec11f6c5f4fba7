/*
 * Lays out the channel rows and routes picks and on-air updates. configureWithChannels builds one
 * row per channel in a scroller, and each row's tap calls channelSelected and then asks the screen
 * to close the picker. channelSelected hands the pick to the shared selection, which reports the
 * programme back through the block set in the constructor. updateChannelMetadata lets the artwork
 * chain refresh the row of each changed channel, found by pointer in channelItems_.
 */
#include "mainscreen/drawer/KRPopoutChannelPicker.hpp"

#include "mainscreen/drawer/KRAppMetrics.hpp"
#include "platform/Log.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "radio/ui/UIImageGradient.hpp"
#include "ui/ImageView.hpp"
#include "ui/Screen.hpp"

KRPopoutChannelPicker::KRPopoutChannelPicker(const ui::Rect& frame)
    : View(frame) {
    setBackgroundColor(ui::Color::whiteColor());
    // The bottom bar is told of the selected channel's programme on picks and track changes.
    selection_->setProgramView([this](const KRProgramInfo& program, bool paused) {
        if (auto bar = nowPlayingDelegate_.lock()) bar->updateWithProgramInfo(program, paused);
    });
    artwork_.setReportsChannelsWithoutProgramme(true);
}

std::weak_ptr<KRPopoutChannelPicker> KRPopoutChannelPicker::weakSelf() {
    return std::static_pointer_cast<KRPopoutChannelPicker>(sharedPtr());
}

void KRPopoutChannelPicker::configureWithChannels(const KRChannelList& channels) {
    double width = bounds().width(), height = bounds().height();
    channelList_ = ui::make<ui::ScrollView>(ui::Rect(0, 0, width, height));
    channelList_->setShowsVerticalScrollIndicator(false);

    // On a tablet the rows and the top band double: a 300 by 50 row metric gives 600 by 100 rows,
    // and the first row starts at y 40 instead of 20.
    bool tablet = ui::isTablet();
    double factor = tablet ? 2 : 1;
    ui::Size row = KRAppMetrics::sizeOfChannelPickerElement();
    double w = row.width * factor, h = row.height * factor;
    channelItems_.clear();
    channelItems_.reserve(channels.size());
    double y = TopBand * factor;
    // One physical pixel in points, so 0.5 on a scale-2 screen; it is the height of each
    // separator.
    double pixel = 1 / ui::Screen::main().scale();
    std::weak_ptr<KRPopoutChannelPicker> weak = weakSelf();
    for (const auto& channel : channels) {
        auto element = ui::make<KRChannelPickerElement>(ui::Rect(0, y, w, h));
        element->configureWithChannel(channel);
        // The row holds the picker weakly: the picker owns the list, which owns the row and this
        // block, so a strong capture would keep the picker alive. A tap after the picker has gone
        // does nothing.
        element->onChannelSelected = [weak, channel] {
            auto self = weak.lock();
            if (!self) return;
            self->channelSelected(channel);
            if (auto delegate = self->selection_->delegate()) delegate->closeChannelPicker();
        };
        channelList_->addSubview(element);
        auto separator = ui::make<ui::View>(ui::Rect(0, y + h, w, pixel));
        separator->setBackgroundColor(ui::Color::black());
        channelList_->addSubview(separator);
        channelItems_.push_back(element);
        // Each row moves y on by its height plus one separator, so with h 50 and pixel 0.5 on a
        // phone the second row starts at 20 + 50.5 = 70.5.
        y += h + pixel;
    }
    // The content ends just below the last separator.
    channelList_->setContentSize({w, y});
    addSubview(channelList_);

    // The band and its fade are added after the list so they draw over its top edge; the fade runs
    // from white to transparent just below the band.
    double band = TopBand * factor;
    auto top = ui::make<ui::View>(ui::Rect(0, 0, width, band));
    top->setBackgroundColor(ui::Color::whiteColor());
    addSubview(top);
    ui::Size fade{width, band};
    auto gradient = ui::make<ui::ImageView>(ui::Rect({0, band}, fade));
    gradient->setImage(UIImageGradient::gradientImageFromTopColor(ui::Color::whiteColor(),
                                                                  ui::Color::white(1).withAlpha(0), fade));
    addSubview(gradient);
}

std::shared_ptr<KRChannelPickerElement>
KRPopoutChannelPicker::channelPickerItemForChannel(const KRChannelInfo* channel) const {
    // Rows are matched by pointer identity, not by value; null means no row holds that channel.
    for (const auto& item : channelItems_)
        if (item->channelInfo().get() == channel) return item;
    return nullptr;
}

void KRPopoutChannelPicker::channelSelected(const std::shared_ptr<KRChannelInfo>& channel) {
    if (!channel) return;
    KRAdManager::actionCompleted();
    // Read before pick, which changes the selection.
    const bool hadSelection = selection_->selectedChannel() != nullptr;
    if (auto delegate = selection_->delegate()) delegate->closePodcastPlayer();
    selection_->pick(channel, hadSelection);
}

void KRPopoutChannelPicker::updateChannelMetadata(const KRChannelList& changed) {
    artwork_.update(changed, [this](const KRChannelInfo& channel) {
        if (auto item = channelPickerItemForChannel(&channel)) item->updateMetadataForChannel(channel);
    });
}

#include "mainscreen/drawer/KRPopoutChannelPicker.hpp"

#include "mainscreen/drawer/KRAppMetrics.hpp"
#include "platform/Log.hpp"
#include "playback/QDRadioManager.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "radio/catalogue/KRBackgroundSkinManager.hpp"
#include "radio/images/KRImageBound.hpp"
#include "radio/images/KRImageCache.hpp"
#include "radio/ui/UIImageGradient.hpp"
#include "ui/ImageView.hpp"
#include "ui/Screen.hpp"

KRPopoutChannelPicker::KRPopoutChannelPicker(const ui::Rect& frame)
    : View(frame) {
    setBackgroundColor(ui::Color::whiteColor());
}

std::weak_ptr<KRPopoutChannelPicker> KRPopoutChannelPicker::weakSelf() {
    return std::static_pointer_cast<KRPopoutChannelPicker>(sharedPtr());
}

void KRPopoutChannelPicker::configureWithChannels(const KRChannelList& channels) {
    double width = bounds().width(), height = bounds().height();
    channelList_ = ui::make<ui::ScrollView>(ui::Rect(0, 0, width, height));
    channelList_->setShowsVerticalScrollIndicator(false);

    bool tablet = ui::isTablet();
    double factor = tablet ? 2 : 1;
    ui::Size row = KRAppMetrics::sizeOfChannelPickerElement();
    double w = row.width * factor, h = row.height * factor;
    channelItems_.clear();
    channelItems_.reserve(channels.size());
    double y = TopBand * factor;
    double pixel = 1 / ui::Screen::main().scale();
    std::weak_ptr<KRPopoutChannelPicker> weak = weakSelf();
    for (const auto& channel : channels) {
        auto element = ui::make<KRChannelPickerElement>(ui::Rect(0, y, w, h));
        element->configureWithChannel(channel);
        element->onChannelSelected = [weak, channel] {
            auto self = weak.lock();
            if (!self) return;
            self->channelSelected(channel);
            if (auto delegate = self->delegate_.lock()) delegate->closeChannelPicker();
        };
        channelList_->addSubview(element);
        auto separator = ui::make<ui::View>(ui::Rect(0, y + h, w, pixel));
        separator->setBackgroundColor(ui::Color::black());
        channelList_->addSubview(separator);
        channelItems_.push_back(element);
        y += h + pixel;
    }
    channelList_->setContentSize({w, y});
    addSubview(channelList_);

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
    for (const auto& item : channelItems_)
        if (item->channelInfo().get() == channel) return item;
    return nullptr;
}

void KRPopoutChannelPicker::channelSelected(const std::shared_ptr<KRChannelInfo>& channel) {
    if (!channel) return;
    KRAdManager::actionCompleted();
    std::shared_ptr<KRChannelInfo> previous = selectedChannel_.lock();
    auto delegate = delegate_.lock();
    if (delegate) delegate->closePodcastPlayer();
    if (previous && previous->channelName == channel->channelName) return;

    selectedChannel_ = channel;
    QDRadioManager& radio = QDRadioManager::sharedManager();
    if (previous) {
        if (auto bar = nowPlayingDelegate_.lock(); bar && channel->currentProgram)
            bar->updateWithProgramInfo(*channel->currentProgram, !radio.hasStream());
        if (delegate) delegate->contentViewUpdateForChannelChange(channel);
    }
    radio.setStationUrl(channel->streamUrl, channel->channelName);
    if (!radio.paused()) radio.playRadioStreamWithAlarmFallback(nullptr, 1.0f);
    KRBackgroundSkinManager::sharedManager().selectBackgroundForChannel(channel->channelName,
                                                                        channel->channelId);
    if (delegate) delegate->applyBackgroundSkin();
}

void KRPopoutChannelPicker::updateChannelMetadata(const KRChannelList& changed) {
    auto selected = selectedChannel_.lock();
    if (!selected) {
        platform::log("Error. no channel selected");
        return;
    }
    // The requests name their channel by position in this list; the dictionaries carry plain values.
    auto channels = std::make_shared<KRChannelList>();
    KRArtworkRequests first, second;
    for (const auto& channel : changed) {
        if (!channel) continue;
        KRArtworkRequest request = artworkRequestForChannel(*channel);
        (*request)["channelIndex"] = channels->size();
        channels->push_back(channel);
        (channel == selected ? first : second).push_back(request);
        if (auto item = channelPickerItemForChannel(channel.get())) item->updateMetadataForChannel(*channel);
    }

    std::weak_ptr<KRPopoutChannelPicker> weak = weakSelf();
    auto completion = [weak, channels](const KRArtworkRequests& answered) {
        auto self = weak.lock();
        if (!self) return;
        for (const auto& request : answered) {
            auto index = (*request)["channelIndex"].asInteger();
            if (!index || *index < 0 || size_t(*index) >= channels->size()) continue;
            const auto& channel = (*channels)[size_t(*index)];
            if (const platform::Bytes* bytes = (*request)["image"].bytes();
                bytes && channel->currentProgram) {
                // Artwork shows at most as large as the screen is wide.
                if (auto image = ui::Image::decodeToCover(std::span<const std::uint8_t>(*bytes),
                                                          ui::Screen::main().scale(),
                                                          KRImageBound::screenSquare().pixels()))
                    channel->currentProgram->artistImage = image;
            }
            if (channel == self->selectedChannel_.lock()) self->reportTrackChange(channel);
        }
    };
    std::vector<KRImageCacheItem> chain;
    if (!first.empty()) chain.push_back({first, completion});
    if (!second.empty()) chain.push_back({second, completion});
    if (!chain.empty()) artworkChain_ = KRImageCache::sharedCache().requestImageChain(std::move(chain));

    // A selected channel without a programme is reported too, so that its timeline still shows.
    const auto& program = selected->currentProgram;
    if (first.empty() && (!program || !program->artistImage)) {
        if (program && selected->cachedImage) program->artistImage = selected->cachedImage->image;
        reportTrackChange(selected);
    }
}

void KRPopoutChannelPicker::reportTrackChange(const std::shared_ptr<KRChannelInfo>& channel) {
    if (auto bar = nowPlayingDelegate_.lock(); bar && channel->currentProgram)
        bar->updateWithProgramInfo(*channel->currentProgram, !QDRadioManager::sharedManager().hasStream());
    if (auto delegate = delegate_.lock()) delegate->contentViewUpdateForTrackChange(channel);
}

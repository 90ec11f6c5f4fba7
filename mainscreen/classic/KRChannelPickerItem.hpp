#pragma once
// One channel's tile in the channel strip: the logo, what the channel plays now, the "Bytt kanal"
// hint shown while the strip is closed and, while on-demand content plays, the arrow back to live
// radio in its place. A tap runs the tile's block with its channel. Main thread only.

#include "ui/GestureRecognizer.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"

#include <functional>
#include <memory>

class KRChannelInfo;

class KRChannelPickerItem : public ui::View {
public:
    using SelectedBlock = std::function<void(const std::shared_ptr<KRChannelInfo>&)>;
    // The two lines of what the channel plays stand closer than the font's own spacing.
    static constexpr double MetadataLineHeight = 0.8;

    explicit KRChannelPickerItem(const ui::Rect& frame);
    ~KRChannelPickerItem() override;
    std::string className() const override { return "KRChannelPickerItem"; }

    // Binds the tile to its channel and builds its subviews (once).
    void setChannelItem(const std::shared_ptr<KRChannelInfo>& channel);
    void updateMetadataForChannel(const KRChannelInfo& channel);
    void setShowInfoLabel(bool show);
    void setShowPodcastLabel(bool show, bool offscreen);
    void setChannelSelectedBlock(SelectedBlock block) { channelSelectedBlock_ = std::move(block); }
    void channelTapped(ui::GestureRecognizer& recognizer);
    // Shows the channel's logo as it is now: the list may go out before its logos arrive.
    void updateLogo();

    std::shared_ptr<KRChannelInfo> channelInfo() const { return channelInfo_.lock(); }
    const std::shared_ptr<ui::Label>& metadataLabel() const { return metadataLabel_; }
    const std::shared_ptr<ui::Label>& infoLabel() const { return infoLabel_; }
    const std::shared_ptr<ui::ImageView>& liveLabel() const { return liveLabel_; }
    const std::shared_ptr<ui::ImageView>& logoView() const { return logoView_; }

private:
    std::weak_ptr<KRChannelInfo> channelInfo_;
    std::shared_ptr<ui::ImageView> logoView_;
    std::shared_ptr<ui::Label> metadataLabel_;
    std::shared_ptr<ui::Label> infoLabel_;
    std::shared_ptr<ui::ImageView> liveLabel_;
    SelectedBlock channelSelectedBlock_;
};

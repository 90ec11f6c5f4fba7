/*
 * Builds and drives one channel tile of the picker. setChannelItem must run first: it creates the
 * logo view and the two labels that the other setters check for, and it returns early on any later
 * call. The logo is refreshed whenever the channel's cached image posts its arrival notification,
 * and the destructor removes that observation. The show setters move alpha between the metadata,
 * the hint and the live arrow, and a finished tap hands the channel to the block.
 */
#include "mainscreen/classic/KRChannelPickerItem.hpp"

#include "gfx/WordsThatFit.hpp"
#include "mainscreen/classic/ClassicMetrics.hpp"
#include "platform/NotificationCenter.hpp"
#include "radio/catalogue/KRChannelInfo.hpp"
#include "radio/ui/UIFontKovra.hpp"
#include "ui/TextLayout.hpp"

KRChannelPickerItem::KRChannelPickerItem(const ui::Rect& frame)
    : ui::View(frame) {
    setBackgroundColor(ui::Color::whiteColor());
    // The recogniser belongs to the tile, so it never outlives it.
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [this](ui::GestureRecognizer& tap) { channelTapped(tap); }));
}

KRChannelPickerItem::~KRChannelPickerItem() {
    // Drops the logo-arrival observer registered in setChannelItem, since its callback captures
    // this.
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

void KRChannelPickerItem::setChannelItem(const std::shared_ptr<KRChannelInfo>& channel) {
    // logoView_ doubles as the built flag, so a second call neither rebinds the channel nor adds
    // subviews again.
    if (logoView_) return;
    channelInfo_ = channel;
    const double T = bounds().width(), H = bounds().height();
    const double logoW = classic::pick(58, 116), logoH = classic::pick(34, 68), A = classic::pick(39, 78);
    const double labelW = classic::pick(54, 108);
    // The logo is centred in the top A points. With the first pick values (58, 34, 39) and a tile
    // 80 wide, it lands at x 11, y 2.5.
    logoView_ = ui::make<ui::ImageView>(ui::Rect((T - logoW) / 2, (A - logoH) / 2, logoW, logoH));
    updateLogo();
    if (channel && channel->cachedImage)
        platform::NotificationCenter::defaultCenter().addObserverFor(
            this, QDCachedImage::LogoArrivedNotification, channel->cachedImage.get(),
            [this](const platform::Notification&) { updateLogo(); });
    logoView_->setContentMode(ui::ContentMode::AspectFit);
    logoView_->setClipsToBounds(true);
    addSubview(logoView_);

    // Both labels fill the space from y A to the tile's bottom, and the metadata label is the
    // narrower one, centred.
    metadataLabel_ = ui::make<ui::Label>(ui::Rect((T - labelW) / 2, A, labelW, H - A));
    metadataLabel_->setNumberOfLines(2);
    metadataLabel_->setFont(UIFontKovra::fontForElement(3));
    metadataLabel_->setTextAlignment(ui::TextAlignment::Center);
    metadataLabel_->setLineHeightMultiple(MetadataLineHeight);
    addSubview(metadataLabel_);

    infoLabel_ = ui::make<ui::Label>(ui::Rect(0, A, T, H - A));
    infoLabel_->setFont(UIFontKovra::fontForElement(4));
    infoLabel_->setTextAlignment(ui::TextAlignment::Center);
    infoLabel_->setText("Bytt kanal");
    infoLabel_->setAlpha(0);
    addSubview(infoLabel_);
    if (channel) updateMetadataForChannel(*channel);
}

void KRChannelPickerItem::updateLogo() {
    // The channel is held weakly, so a logo that arrives after the channel is released changes
    // nothing.
    auto channel = channelInfo_.lock();
    if (logoView_ && channel && channel->cachedImage) logoView_->setImage(channel->cachedImage->image);
}

void KRChannelPickerItem::updateMetadataForChannel(const KRChannelInfo& channel) {
    // If setChannelItem has not built the label yet, this does nothing.
    if (!metadataLabel_) return;
    const auto& program = channel.currentProgram;
    if (!program) {
        metadataLabel_->setText("");
        return;
    }
    // A song names artist and title; anything else names its programme.
    const std::string text = !program->artist.empty() && !program->title.empty()
                                 ? program->artist + " - " + program->title
                                 : program->programName;
    // The label wraps between words; a word too long for a line of its own would be broken inside
    // (the reader sees "Speleman-nslag"), so it is cut with an ellipsis instead.
    const ui::Font font = metadataLabel_->font();
    metadataLabel_->setText(
        gfx::withWordsThatFit(text, metadataLabel_->frame().width(),
                              [&](std::string_view line) { return ui::singleLineWidth(line, font); }));
}

void KRChannelPickerItem::setShowInfoLabel(bool show) {
    if (!metadataLabel_) return;
    if (show) {
        (liveLabel_ ? static_cast<ui::View&>(*liveLabel_) : *infoLabel_).setAlpha(1.0);
        metadataLabel_->setAlpha(0);
    } else {
        if (liveLabel_) liveLabel_->setAlpha(0);
        infoLabel_->setAlpha(0);
        metadataLabel_->setAlpha(1.0);
    }
}

void KRChannelPickerItem::setShowPodcastLabel(bool show, bool offscreen) {
    if (!infoLabel_) return;
    if (show) {
        // This does nothing unless the hint is fully shown, which also rules it out once an arrow
        // has replaced the hint.
        if (infoLabel_->alpha() != 1.0) return;
        infoLabel_->setAlpha(0);
        metadataLabel_->setAlpha(0);
        if (liveLabel_) liveLabel_->removeFromSuperview();
        liveLabel_ = ui::make<ui::ImageView>(ui::Image::named("direkteArrow"));
        liveLabel_->setCenter(infoLabel_->center());
        ui::Rect f = liveLabel_->frame();
        // setCenter fixed the vertical place, and x is then reset to the left edge, or one arrow
        // width left of it when offscreen.
        liveLabel_->setFrame({offscreen ? -f.width() : 0, f.y(), f.width(), f.height()});
        addSubview(liveLabel_);
    } else if (liveLabel_) {
        liveLabel_->removeFromSuperview();
        liveLabel_.reset();
        // Removing the arrow shows the hint again, even if setShowInfoLabel had hidden it.
        infoLabel_->setAlpha(1.0);
    }
}

void KRChannelPickerItem::channelTapped(ui::GestureRecognizer& recognizer) {
    // Only a completed tap counts, and only when a block is set and the channel is still alive.
    if (recognizer.state() != ui::GestureState::Ended || !channelSelectedBlock_) return;
    if (auto channel = channelInfo_.lock()) channelSelectedBlock_(channel);
}

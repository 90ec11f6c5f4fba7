#include "mainscreen/classic/KRChannelPickerItem.hpp"

#include "mainscreen/classic/ClassicMetrics.hpp"
#include "platform/NotificationCenter.hpp"
#include "radio/catalogue/KRChannelInfo.hpp"
#include "radio/ui/UIFontKovra.hpp"
#include "ui/TextLayout.hpp"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::string_view Ellipsis = "\u2026";

// The longest start of word that fits the width with an ellipsis after it (at least one character).
std::string cutToWidth(const std::string& word, const ui::Font& font, double width) {
    size_t end = word.size();
    std::string cut;
    do {
        do
            --end;
        while (end > 0 && (static_cast<unsigned char>(word[end]) & 0xC0) == 0x80);
        cut = word.substr(0, end) + std::string(Ellipsis);
    } while (end > 1 && ui::singleLineWidth(cut, font) > width);
    return cut;
}

// The tile's label wraps between words; a word too long for a line of its own would be broken
// inside (the reader sees "Speleman-nslag"), so it is cut with an ellipsis instead.
std::string withWordsThatFit(const std::string& text, const ui::Font& font, double width) {
    std::string out;
    size_t from = 0;
    while (from <= text.size()) {
        const size_t space = std::min(text.find(' ', from), text.size());
        const std::string word = text.substr(from, space - from);
        out +=
            word.empty() || ui::singleLineWidth(word, font) <= width ? word : cutToWidth(word, font, width);
        if (space == text.size()) break;
        out += ' ';
        from = space + 1;
    }
    return out;
}

} // namespace

KRChannelPickerItem::KRChannelPickerItem(const ui::Rect& frame)
    : ui::View(frame) {
    setBackgroundColor(ui::Color::whiteColor());
    // The recogniser belongs to the tile, so it never outlives it.
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [this](ui::GestureRecognizer& tap) { channelTapped(tap); }));
}

KRChannelPickerItem::~KRChannelPickerItem() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

void KRChannelPickerItem::setChannelItem(const std::shared_ptr<KRChannelInfo>& channel) {
    if (logoView_) return;
    channelInfo_ = channel;
    const double T = bounds().width(), H = bounds().height();
    const double logoW = classic::pick(58, 116), logoH = classic::pick(34, 68), A = classic::pick(39, 78);
    const double labelW = classic::pick(54, 108);
    logoView_ = ui::make<ui::ImageView>(ui::Rect((T - logoW) / 2, (A - logoH) / 2, logoW, logoH));
    updateLogo();
    if (channel && channel->cachedImage)
        platform::NotificationCenter::defaultCenter().addObserverFor(
            this, QDCachedImage::LogoArrivedNotification, channel->cachedImage.get(),
            [this](const platform::Notification&) { updateLogo(); });
    logoView_->setContentMode(ui::ContentMode::AspectFit);
    logoView_->setClipsToBounds(true);
    addSubview(logoView_);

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
    auto channel = channelInfo_.lock();
    if (logoView_ && channel && channel->cachedImage) logoView_->setImage(channel->cachedImage->image);
}

void KRChannelPickerItem::updateMetadataForChannel(const KRChannelInfo& channel) {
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
    metadataLabel_->setText(withWordsThatFit(text, metadataLabel_->font(), metadataLabel_->frame().width()));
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
        if (infoLabel_->alpha() != 1.0) return;
        infoLabel_->setAlpha(0);
        metadataLabel_->setAlpha(0);
        if (liveLabel_) liveLabel_->removeFromSuperview();
        liveLabel_ = ui::make<ui::ImageView>(ui::Image::named("direkteArrow"));
        liveLabel_->setCenter(infoLabel_->center());
        ui::Rect f = liveLabel_->frame();
        liveLabel_->setFrame({offscreen ? -f.width() : 0, f.y(), f.width(), f.height()});
        addSubview(liveLabel_);
    } else if (liveLabel_) {
        liveLabel_->removeFromSuperview();
        liveLabel_.reset();
        infoLabel_->setAlpha(1.0);
    }
}

void KRChannelPickerItem::channelTapped(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() != ui::GestureState::Ended || !channelSelectedBlock_) return;
    if (auto channel = channelInfo_.lock()) channelSelectedBlock_(channel);
}

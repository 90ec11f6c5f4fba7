/*
 * Builds one drawer row for a channel. configureWithChannel attaches the tap and lays out the icon
 * and three right-aligned labels. Later, updateMetadataForChannel fills those labels from the
 * channel's current programme, choosing title and artist, programme and hosts, or the programme
 * name alone. The labels exist only after configuration, so a metadata update that arrives earlier
 * leaves the row as it is.
 */
#include "mainscreen/drawer/KRChannelPickerElement.hpp"

#include "mainscreen/timeline/UpperCase.hpp"
#include "radio/catalogue/KRBackgroundSkinManager.hpp"
#include "radio/catalogue/KRChannelInfo.hpp"
#include "radio/images/UIImageViewCached.hpp"
#include "radio/onair/KRTimelineItem.hpp"
#include "radio/ui/UILabelLabelWithStyle.hpp"
#include "ui/Screen.hpp"

namespace {

// Right alignment is set after the style, so it holds whatever alignment the style applies.
std::shared_ptr<ui::Label> rightAligned(const ui::Rect& frame, std::string_view style) {
    auto label = ui::make<ui::Label>(frame);
    label->setText("");
    UILabelLabelWithStyle::setStyle(*label, style);
    label->setTextAlignment(ui::TextAlignment::Right);
    return label;
}

} // namespace

KRChannelPickerElement::KRChannelPickerElement(const ui::Rect& frame)
    : View(frame) {
    setBackgroundColor(ui::Color::whiteColor());
    setUserInteractionEnabled(true);
}

void KRChannelPickerElement::attachTap() {
    // The recogniser needs the row's own shared handle, which exists only once it is made.
    if (tapAttached_) return;
    tapAttached_ = true;
    // The recogniser holds the row weakly, so the row and its recogniser do not keep each other
    // alive. tapAttached_ stops repeated configuration from adding a second recogniser.
    std::weak_ptr<KRChannelPickerElement> weak =
        std::static_pointer_cast<KRChannelPickerElement>(sharedPtr());
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& r) {
        if (auto self = weak.lock()) self->tapped(r);
    }));
}

void KRChannelPickerElement::tapped(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() == ui::GestureState::Ended && onChannelSelected) onChannelSelected();
}

void KRChannelPickerElement::configureWithChannel(const std::shared_ptr<KRChannelInfo>& channel) {
    attachTap();
    channelInfo_ = channel;
    bool tablet = ui::isTablet();
    double width = bounds().width(), height = bounds().height();
    // The drawer image is drawn at its full stated size on tablets and at half size on phones.
    double iconFactor = tablet ? 1 : 0.5;
    channelIcon_ = ui::make<ui::ImageView>(ui::Rect(0, 0, channel->appDrawerImageSize.width * iconFactor,
                                                    channel->appDrawerImageSize.height * iconFactor));
    UIImageViewCached::setImageWithUrl(channelIcon_, channel->appDrawerUrl);
    addSubview(channelIcon_);

    // Each label is anchored to the row's bottom. On a phone row 87 high, the artist sits at y 72,
    // the title at 61, and the programme title fills y 27 to 87. Tablets double these offsets and
    // the 8-point side inset.
    double factor = tablet ? 2 : 1;
    double x = TextInset * factor, w = width - 2 * TextInset * factor;
    trackArtist_ = rightAligned({x, height - 15 * factor, w, 15 * factor}, "ChannelPickerElementArtist");
    trackTitle_ = rightAligned({x, height - 26 * factor, w, 15 * factor}, "ChannelPickerElementTitle");
    programTitle_ = rightAligned({x, height - 60 * factor, w, 60 * factor}, "ChannelPickerElementTitle");
    addSubview(trackArtist_);
    addSubview(trackTitle_);
    addSubview(programTitle_);
}

void KRChannelPickerElement::updateMetadataForChannel(const KRChannelInfo& channel) {
    if (!trackTitle_) return;
    const auto& program = channel.currentProgram;
    if (program && !program->artist.empty()) {
        trackTitle_->setText(upperCased(program->title));
        trackArtist_->setText(program->artist);
        programTitle_->setText("");
    } else {
        // Without a programme or a programme element, the item stays default-built, and the
        // programme-alone branch shows its programme name.
        KRTimelineItem item;
        if (program && program->element) item.configureWithProgramElement(*program->element);
        const std::string& name = item.program;
        if (auto hosts = item.formattedHostNames(); hosts && !hosts->empty()) {
            trackTitle_->setText(upperCased(name));
            trackArtist_->setText(*hosts);
            programTitle_->setText("");
        } else {
            trackArtist_->setText("");
            trackTitle_->setText("");
            programTitle_->setText(upperCased(name));
        }
    }
    // The channel's title colour goes to the two title labels; the artist label keeps the colour
    // its style sets.
    ui::Color color = KRBackgroundSkinManager::titleColorForChannelId(channel.channelId);
    programTitle_->setTextColor(color);
    trackTitle_->setTextColor(color);
}

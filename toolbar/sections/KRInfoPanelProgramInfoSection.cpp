/*
 * Lays out a programme: its centred name, a sponsor line when the context has a sponsor, the
 * justified description, and up to three link rows. addSocialMedia builds one row and returns the
 * y below it, and addSocialMediaRows chains the e-mail, home page and Twitter rows in that order;
 * subclasses reuse these rows. Each row's label opens the address built by linkForEntry.
 */
#include "toolbar/sections/KRInfoPanelProgramInfoSection.hpp"

#include "platform/Url.hpp"
#include "radio/onair/NSDictionaryKRElementImage.hpp"
#include "radio/ui/UIFontKovra.hpp"
#include "radio/ui/UILabelWithLink.hpp"
#include "toolbar/sections/KRSponsorLine.hpp"
#include "toolbar/sections/KRTwitterLink.hpp"
#include "toolbar/sections/SectionDocument.hpp"
#include "toolbar/sections/SectionMeasures.hpp"
#include "toolbar/sections/SectionText.hpp"
#include "ui/ImageView.hpp"
#include "ui/TextLayout.hpp"

#include <algorithm>

using sections::byDevice;

namespace {
constexpr int NameStyle = 30;
constexpr int DescriptionStyle = 31;
constexpr int LinkStyle = 50;
constexpr double TextGap = 8;
// How far a link row's text may shrink to fit its row.
constexpr double SmallestLinkScale = 0.45;
// Room for the longest description a programme has; the label takes what its text needs.
constexpr double UnlimitedHeight = 10000;
} // namespace

std::string KRInfoPanelProgramInfoSection::linkForEntry(const std::string& type, const std::string& value) {
    if (type == "E-mail") {
        std::string link = "mailto:";
        size_t start = 0;
        // Each "@" is kept as it stands and the pieces between are escaped one by one: "a b@c"
        // becomes "mailto:" followed by the escaped "a b", then "@", then "c". An empty value
        // gives just "mailto:".
        for (size_t at = value.find('@'); at != std::string::npos; at = value.find('@', start)) {
            link += platform::escapeUnreserved(std::string_view(value).substr(start, at - start)) + "@";
            start = at + 1;
        }
        return link + platform::escapeUnreserved(std::string_view(value).substr(start));
    }
    if (type == "Twitter") return KRTwitterLink::linkForScreenName(value);
    return value;
}

double KRInfoPanelProgramInfoSection::addSocialMedia(const std::string& type, const std::string& iconName,
                                                     double y) {
    const auto& entry = NSDictionaryKRElementImage::socialMediaWithType(content, type);
    // A programme without an entry of that type gets no row, and y is unchanged.
    if (entry.isNull()) return y;
    const std::string value = sections::textOf(entry, "Value").value_or("");
    const ui::ImagePtr icon = ui::Image::named(iconName);
    const ui::Size iconSize = sections::sizeOf(icon);
    const double iconX = sideMargin() + 16;
    auto iconView = ui::make<ui::ImageView>(ui::Rect(iconX, y, iconSize.width, iconSize.height));
    iconView->setImage(icon);
    addSubview(iconView);
    const double labelX = iconX + iconSize.width + 12;
    // A long address or e-mail is set smaller until it fits the row; one still too long at the
    // floor size goes on over further lines, and the row grows to hold them.
    ui::Font font = UIFontKovra::fontForElement(LinkStyle);
    const double room = contentSize().width - sideMargin() - labelX;
    const double textWidth = ui::singleLineWidth(value, font);
    // The font shrinks in proportion but never below the floor: size 16, room 200 and width 400
    // give 8; width 500 would give 6.4, so the floor of 7.2 is used.
    if (textWidth > room && room > 0)
        font = font.withSize(std::max(font.size() * room / textWidth, font.size() * SmallestLinkScale));
    // Measured again at the new size; only text still too wide at the floor wraps. A room of zero
    // or less never wraps.
    const bool wraps = room > 0 && ui::singleLineWidth(value, font) > room;
    const double textHeight = wraps
                                  ? ui::measureText(value, font, room, 0, ui::LineBreakMode::CharWrap).height
                                  : ui::measureText(value, font).height;
    // A one-line text taller than its icon is centred on it rather than cut to its height.
    const double labelHeight = std::max(iconSize.height, textHeight);
    // A one-line label is centred on the icon: icon 24 and text 30 put it 3 points above y.
    const double labelY = wraps ? y : y + (iconSize.height - labelHeight) / 2;
    auto label = ui::make<UILabelWithLink>(ui::Rect(labelX, labelY, room, labelHeight));
    label->setFont(font);
    if (wraps) {
        label->setNumberOfLines(0);
        label->setLineBreakMode(ui::LineBreakMode::CharWrap);
    }
    label->setText(value);
    label->setLink(linkForEntry(type, value));
    addSubview(label);
    // A wrapped row ends below its label; any other row ends below its icon. Either way 16 points
    // follow.
    return (wraps ? labelY + labelHeight : y + iconSize.height) + 16;
}

double KRInfoPanelProgramInfoSection::addSocialMediaRows(double y) {
    y = addSocialMedia("E-mail", "editorialMail", y);
    y = addSocialMedia("Homepage", "editorialWebsite", y);
    return addSocialMedia("Twitter", "editorialTwitter", y);
}

void KRInfoPanelProgramInfoSection::createContent() {
    const double m = sideMargin();
    const double d = contentSize().width - 2 * m;
    double y =
        sections::addText(*this, sections::textOf(content, "Name"), UIFontKovra::fontForElement(NameStyle),
                          {m, 15}, d, ui::TextAlignment::Center, TextGap);
    const auto& sponsor =
        context() ? sections::valueOf(context()->contentDict, "sponsor") : platform::Value::null();
    if (sponsor.isDictionary()) {
        // The sponsor line moves up into the gap below the name and takes a band of 24 or 48
        // points.
        const double lineY = y - byDevice(4, 8);
        KRSponsorLine::addToSection(*this, sponsor, lineY, {20, true}, pictures());
        y = lineY + byDevice(24, 48);
    }
    if (content.has("Description"))
        y = sections::addJustifiedText(*this, sections::textOf(content, "Description"),
                                       UIFontKovra::fontForElement(DescriptionStyle),
                                       ui::Rect(m, y, d, UnlimitedHeight));
    // The link rows start 12 points below the description, or below the name or sponsor line when
    // there is no description.
    setContentHeight(addSocialMediaRows(y + 12) + 10);
}

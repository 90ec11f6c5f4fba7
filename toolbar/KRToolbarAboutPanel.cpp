/*
 * Builds the about tab from the settings document. prepareForContext starts a fetch, and
 * parseLoginXml reduces its answer to the about text and a list of contact entries. That result
 * reaches showContent through a weak pointer. showContent removes the previous build's views,
 * stacks the text and the phone, e-mail and homepage rows top to bottom, and reports the height to
 * the owner. Each add step takes a y and returns the next one, and every view it adds is recorded
 * in built_ so that the next build can remove it.
 */
#include "toolbar/KRToolbarAboutPanel.hpp"

#include "platform/Log.hpp"
#include "platform/Url.hpp"
#include "radio/store/KRSettingsDocument.hpp"
#include "radio/ui/NSStringFontSize.hpp"
#include "radio/ui/UIFontKovra.hpp"
#include "radio/ui/UILabelWithLink.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"
#include "ui/Screen.hpp"

namespace {

// Percent-escapes text for a link, leaving the unreserved characters and those in keep.
std::string escapeKeeping(std::string_view text, std::string_view keep) {
    // Walks the text byte by byte: a byte in keep is copied as it is, and any other byte goes
    // through escapeUnreserved on its own. With keep "+", "+47 22" becomes "+47%2022", since
    // digits are unreserved and only the space is escaped.
    std::string out;
    for (char c : text) {
        if (keep.find(c) != std::string_view::npos)
            out += c;
        else
            out += platform::escapeUnreserved(std::string_view(&c, 1));
    }
    return out;
}

} // namespace

KRToolbarAboutPanel::KRToolbarAboutPanel(const ui::Rect& frame)
    : View(frame) {
    setBackgroundColor(ui::Color::white(1.0, 0.95));
}

KRToolbarAboutPanel::~KRToolbarAboutPanel() = default;

// The weak pointer keeps the pending fetch from holding the panel alive, and an answer that
// arrives after the panel is gone is dropped. sharedPtr() needs the panel to be held by a
// shared_ptr already.
void KRToolbarAboutPanel::prepareForContext(const std::shared_ptr<KRInfoPanelContext>&) {
    std::weak_ptr<KRToolbarAboutPanel> weak = std::static_pointer_cast<KRToolbarAboutPanel>(sharedPtr());
    requestLoginDetails([weak](Content content) {
        if (auto self = weak.lock()) self->showContent(std::move(content));
    });
}

void KRToolbarAboutPanel::requestLoginDetails(std::function<void(Content)> completion) {
    // One document per visit; a visit that starts before the last answered drops the older fetch.
    settings_ = std::make_unique<KRSettingsDocument>();
    settings_->fetch(&KRToolbarAboutPanel::parseLoginXml, std::move(completion));
}

// Rows that lack any of type, title or value are logged and skipped. The others keep document
// order, duplicates included, and addSocialMedia later takes the first of each type. A missing
// Text element yields an empty text.
KRToolbarAboutPanel::Content KRToolbarAboutPanel::parseLoginXml(std::string_view bytes) {
    return KRSettingsDocument::parse(bytes, "about", [](const pugi::xml_node& about) {
        platform::Array list;
        auto media = about.child("SocialMediaList");
        for (auto row = media.child("SocialMedia"); row; row = row.next_sibling("SocialMedia")) {
            std::string type = row.attribute("type").as_string();
            std::string title = KRSettingsDocument::childText(row, "Title").value_or("");
            std::string value = KRSettingsDocument::childText(row, "Value").value_or("");
            platform::logf("Type = %s Value = %s Title = %s", type.c_str(), value.c_str(), title.c_str());
            if (type.empty() || title.empty() || value.empty()) continue;
            platform::Dictionary entry;
            entry["Type"] = type;
            entry["Title"] = title;
            entry["Value"] = value;
            list.emplace_back(std::move(entry));
        }
        platform::Dictionary content;
        content["text"] = KRSettingsDocument::childText(about, "Text").value_or("");
        content["SocialMediaList"] = std::move(list);
        return content;
    });
}

void KRToolbarAboutPanel::showContent(Content content) {
    platform::logf("Got text: %s", content ? (*content)["text"].stringOr().c_str() : "(none)");
    content_ = std::move(content);
    // Each visit builds anew; the views of the last visit go first, so they never pile up.
    for (const auto& view : built_)
        view->removeFromSuperview();
    built_.clear();
    // With no content, or with empty text and no rows, addText returns 15 + 0 + 8 = 23, RowsGap
    // brings y to 29, and no row adds anything, so a phone reports 29 + 50 = 79.
    double h = addControls() + (ui::isTablet() ? TabletBottomRoom : BottomRoom);
    if (sizeUpdated_) sizeUpdated_(frame().width(), h);
    // The reported height is what the owner scrolls over. The frame is ExtraViewHeight taller, 579
    // in the example above, so the translucent white runs on below it.
    ui::Rect f = frame();
    setFrame({f.origin, {f.width(), h + ExtraViewHeight}});
}

double KRToolbarAboutPanel::addControls() {
    // Rows always come in the order phone, e-mail, homepage, whatever their order in the document,
    // and a type with no entry takes no space.
    std::string text = content_ ? (*content_)["text"].stringOr() : std::string();
    double y = addText(text, UIFontKovra::fontForElement(TextStyle), {TextInset, TextInset},
                       frame().width() - 2 * TextInset);
    y += RowsGap;
    y = addSocialMedia("Phone", "phoneIcon", y);
    y = addSocialMedia("E-mail", "editorialMail", y);
    return addSocialMedia("Homepage", "editorialWebsite", y);
}

void KRToolbarAboutPanel::addBuilt(const ui::ViewPtr& view) {
    addSubview(view);
    built_.push_back(view);
}

double KRToolbarAboutPanel::addText(const std::string& text, const ui::Font& font, ui::Point at,
                                    double width) {
    auto label = ui::make<ui::Label>(ui::Rect(at.x, at.y, width, 0));
    label->setFont(font);
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::WordWrap);
    label->setText(text);
    // Empty text gets no height, but the returned y still adds TextGap. Longer text is cut at
    // MaxTextHeight.
    double height =
        text.empty() ? 0 : std::min(label->sizeThatFits({width, MaxTextHeight}).height, MaxTextHeight);
    label->setFrame({at.x, at.y, width, height});
    addBuilt(label);
    return at.y + height + TextGap;
}

double KRToolbarAboutPanel::addSocialMedia(std::string_view type, const char* icon, double y) {
    if (!content_) return y;
    const platform::Value* entry = nullptr;
    for (const auto& row : (*content_)["SocialMediaList"].array())
        if (row["Type"].stringOr() == type) {
            entry = &row;
            break;
        }
    if (!entry) return y;
    const bool tablet = ui::isTablet();
    const std::string title = (*entry)["Title"].stringOr();
    const std::string value = (*entry)["Value"].stringOr();

    auto image = ui::make<ui::ImageView>(ui::Image::named(icon));
    const ui::Size iconSize = image->frame().size;
    // On a phone the icon starts at 15 + 16 = 31. A 20-point-wide icon then puts the label at 31 +
    // 20 + 12 = 63, and the label stretches to the panel's right edge.
    const double iconX = tablet ? TabletRowMargin + TabletIconInset : RowMargin + IconInset;
    image->setFrame({iconX, y, iconSize.width, iconSize.height});
    addBuilt(image);

    const double labelX = iconX + iconSize.width + (tablet ? TabletLabelGap : LabelGap);
    auto label = ui::make<UILabelWithLink>(
        ui::Rect(labelX, y, frame().width() - labelX, iconSize.height + (tablet ? TabletLabelExtra : 0)));
    label->setText(value);
    // E-mail shows the address and links to it with everything but "@" escaped. The homepage shows
    // its title and links to the value unescaped. A phone shows "title : value".
    if (type == "E-mail") {
        label->setLink("mailto:" + escapeKeeping(value, "@"));
    } else if (type == "Homepage") {
        label->setText(title);
        label->setLink(value);
    } else if (type == "Phone") {
        label->setText(title + " : " + value);
        // Escaped, so that a number cannot carry a second scheme's parameters into the dialler.
        label->setLink("tel:" + escapeKeeping(value, "+"));
    }
    // The row style's face, made small enough to fit the row, so that a long number or address
    // neither runs off the panel nor into the next row.
    const ui::Font font = UIFontKovra::fontForElement(RowStyle);
    label->setFont(
        font.withSize(NSStringFontSize::fontSizeWithFont(label->text(), font, label->frame().size)));
    addBuilt(label);
    // The next row starts below the icon, not the label, so on tablets the label's 8 extra points
    // reach into the 20 points of row spacing.
    return y + iconSize.height + (tablet ? TabletRowSpacing : RowSpacing);
}

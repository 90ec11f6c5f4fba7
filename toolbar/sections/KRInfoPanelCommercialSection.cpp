/*
 * Shows a commercial as the customer's name followed by one play row per "Distributions" entry,
 * each with its own button, title label and duration label. rowButtons_ and rowUrls_ run in
 * parallel by row index and are rebuilt by each createContent. playingUrl records which address
 * this section has playing; it survives a rebuild, so createContent marks that row again. A tap
 * goes through rowTapped to KRClipPlayback::tap, and showPlaying keeps at most one row showing
 * pause.
 */
#include "toolbar/sections/KRInfoPanelCommercialSection.hpp"

#include "radio/ui/UIFontKovra.hpp"
#include "toolbar/sections/KRClipPlayback.hpp"
#include "toolbar/sections/SectionDocument.hpp"
#include "toolbar/sections/SectionMeasures.hpp"
#include "toolbar/sections/SectionText.hpp"
#include "ui/Label.hpp"

namespace {
constexpr int CustomerStyle = 20;
constexpr int RowStyle = 42;
constexpr double TextGap = 8;
} // namespace

void KRInfoPanelCommercialSection::createContent() {
    const double m = sideMargin();
    const double w = contentSize().width;
    // addText returns the y below the customer's text plus TextGap, which is where the first row
    // starts.
    double y = sections::addText(*this, sections::textOf(content, "Customer"),
                                 UIFontKovra::fontForElement(CustomerStyle), {m, 15}, w - 2 * m,
                                 ui::TextAlignment::Left, TextGap);
    const ui::ImagePtr play = ui::Image::named("mediumPlayBTN");
    const ui::Size button = sections::sizeOf(play);
    const auto& dict = context() ? context()->contentDict : platform::Dictionary{};
    if (!title) title = sections::textOf(sections::valueOf(dict, "programInfo"), "Name");
    if (!program) program = sections::valueOf(dict, "parentProgramName").asString().value_or("");

    // Cleared so that running createContent again does not add a second set of indices after the
    // old ones.
    rowButtons_.clear();
    rowUrls_.clear();
    const auto& distributions = content["Distributions"];
    // A missing or non-array "Distributions" gives no rows, and the section holds only the
    // customer's name.
    const size_t rows = distributions.isArray() ? distributions.array().size() : 0;
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    for (size_t row = 0; row < rows; ++row) {
        const auto& entry = distributions.at(row);
        auto rowButton =
            ui::make<UIButtonWithBlock>(ui::Rect(w - m - button.width, y, button.width, button.height));
        rowButton->setImage(play);
        // The block captures the row index rather than the address, and rowTapped looks the
        // address up again.
        rowButton->setActionBlock([weakSelf, row] {
            if (auto self = std::dynamic_pointer_cast<KRInfoPanelCommercialSection>(weakSelf.lock()))
                self->rowTapped(row);
        });
        addSubview(rowButton);
        rowButtons_.push_back(rowButton);
        // A missing "Url" is stored as an empty string, so indices stay aligned with the buttons.
        rowUrls_.push_back(sections::textOf(entry, "Url").value_or(""));

        auto label = ui::make<ui::Label>(ui::Rect(m, y, w - 3 * m - button.width, button.height));
        label->setFont(UIFontKovra::fontForElement(RowStyle));
        // The lead-in names the spot, as an audio clip's does, rather than ending in a colon.
        const std::string spot = sections::textOf(entry, "Title").value_or("");
        label->setText(spot.empty() ? "Spill av lydklipp:" : "Spill av lydklipp: " + spot);
        addSubview(label);
        KRClipPlayback::addDurationLabel(*this, entry, rowButton->frame(), w);
        // Each row takes the button's height plus room for the duration label under it.
        y += button.height + KRClipPlayback::DurationHeight;
    }
    // If the same address appears in two rows, both calls run and the last match ends up showing
    // pause.
    if (playingUrl)
        for (size_t row = 0; row < rows; ++row)
            if (rowUrls_[row] == *playingUrl) showPlaying(row, true);
    setContentHeight(y + 10);
}

void KRInfoPanelCommercialSection::showPlaying(size_t row, bool playing) {
    // Stopping any row clears playingUrl, whichever address was recorded, and every other button
    // is reset to play.
    playingUrl = playing ? std::optional<std::string>(rowUrls_[row]) : std::nullopt;
    for (size_t i = 0; i < rowButtons_.size(); ++i)
        rowButtons_[i]->setImage(ui::Image::named(playing && i == row ? "mediumPauseBTN" : "mediumPlayBTN"));
}

void KRInfoPanelCommercialSection::rowTapped(size_t row) {
    // Ignores an index left over from an earlier, longer list of rows.
    if (row >= rowUrls_.size()) return;
    const std::string url = rowUrls_[row];
    // The player's "title" is the customer's name and its "program" is the section's title.
    platform::Dictionary playContext{{"title", sections::textOf(content, "Customer").value_or("")},
                                     {"program", title.value_or("")}};
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    auto follow = [weakSelf, row](bool stopped) {
        if (auto self = std::dynamic_pointer_cast<KRInfoPanelCommercialSection>(weakSelf.lock()))
            self->showPlaying(row, !stopped);
    };
    // Whether this address is the one playing decides between pausing it and starting it; a tap on
    // another row starts that one.
    const bool playingHere = playingUrl && *playingUrl == url;
    switch (
        KRClipPlayback::tap(playingHere, url, std::move(playContext), follow, KRClipPlayback::Log::Always)) {
    case KRClipPlayback::Outcome::Paused:
    case KRClipPlayback::Outcome::Refused:
        showPlaying(row, false);
        break;
    case KRClipPlayback::Outcome::Resumed:
    case KRClipPlayback::Outcome::Started:
        showPlaying(row, true);
        break;
    }
}

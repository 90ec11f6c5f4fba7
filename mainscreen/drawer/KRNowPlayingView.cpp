/*
 * Builds three centred labels at positions taken from the app's metrics. They are filled either
 * from programme info or from a timeline entry, and which lines carry text depends on whether
 * there is an artist or hosts. configure runs from the constructor and from every layoutSubviews,
 * but it only creates labels that are still missing, so their frames are fixed when first made.
 */
#include "mainscreen/drawer/KRNowPlayingView.hpp"

#include "mainscreen/drawer/KRAppMetrics.hpp"
#include "mainscreen/timeline/UpperCase.hpp"
#include "radio/catalogue/KRBackgroundSkinManager.hpp"
#include "radio/onair/KRProgramInfo.hpp"
#include "radio/onair/KRTimelineItem.hpp"
#include "radio/ui/UILabelLabelWithStyle.hpp"
#include "ui/Screen.hpp"

namespace {
// The lines' offset from the metrics' screen positions, and their width (phone; tablets double).
constexpr double kBaseOffset = 90, kLineWidth = 320, kTabletLineWidth = 768;
} // namespace

KRNowPlayingView::KRNowPlayingView(const ui::Rect& frame)
    : View(frame) {
    configure();
}

void KRNowPlayingView::configure() {
    const bool tablet = ui::isTablet();
    // Tablets double every metric and the base offset, and use the wider line.
    const double k = tablet ? 2 : 1;
    const double width = tablet ? kTabletLineWidth : kLineWidth;
    const double base = kBaseOffset * k;
    const double titleY = KRAppMetrics::sizeOfMainTitleTextPosition().height * k;
    const double titleH = KRAppMetrics::sizeOfMainTitleTextSize().height * k;
    const double artistY = KRAppMetrics::sizeOfMainArtistTextPosition().height * k;
    const double artistH = KRAppMetrics::sizeOfMainArtistTextSize().height * k;
    const double programY = KRAppMetrics::sizeOfMainProgramTextPosition().height * k;
    auto make = [&](std::shared_ptr<ui::Label>& label, double y, double h, const char* style) {
        if (label) return;
        label = ui::make<ui::Label>(ui::Rect(0, y, width, h));
        UILabelLabelWithStyle::setStyle(*label, style);
        label->setTextAlignment(ui::TextAlignment::Center);
        addSubview(label);
    };
    // Each line ends at its metric position less the base offset. For example, a title position of
    // 200 and a height of 20 on a phone give y = 200 - 90 - 20 = 90.
    make(trackTitle_, titleY - base - titleH, titleH, "NowPlayingElementTitle");
    make(trackArtist_, artistY - base - artistH, artistH, "NowPlayingElementArtist");
    // The programme line uses the title's height and style.
    make(programTitle_, programY - base - titleH, titleH, "NowPlayingElementTitle");
}

void KRNowPlayingView::colourLines(std::int32_t channelId) {
    const ui::Color colour = KRBackgroundSkinManager::titleColorForChannelId(channelId);
    // Only the title and programme lines take the channel's colour; the artist line keeps its
    // style colour.
    programTitle_->setTextColor(colour);
    trackTitle_->setTextColor(colour);
}

void KRNowPlayingView::updateWithProgramInfo(const KRProgramInfo& info, bool) {
    // When there is an artist, the title and artist show; otherwise only the programme name shows.
    // The paused flag is not used.
    if (!info.artist.empty()) {
        trackTitle_->setText(info.title);
        trackArtist_->setText(info.artist);
        programTitle_->setText("");
    } else {
        trackTitle_->setText("");
        trackArtist_->setText("");
        programTitle_->setText(info.programName);
    }
    colourLines(info.channelId);
}

void KRNowPlayingView::updateWithTimelineItem(const KRTimelineItem& item) {
    const auto hosts = item.formattedHostNames();
    if (!item.artist.empty()) {
        trackTitle_->setText(upperCased(item.title));
        trackArtist_->setText(item.artist);
        programTitle_->setText("");
    } else if (hosts && !hosts->empty()) {
        trackTitle_->setText(upperCased(item.program));
        trackArtist_->setText(*hosts);
        programTitle_->setText("");
    } else {
        trackTitle_->setText("");
        trackArtist_->setText("");
        programTitle_->setText(upperCased(item.program));
    }
    colourLines(item.channelId);
}

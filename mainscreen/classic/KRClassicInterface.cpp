#include "mainscreen/classic/KRClassicInterface.hpp"

#include "mainscreen/classic/ClassicMetrics.hpp"
#include "mainscreen/classic/KRDragToolbar.hpp"
#include "radio/ui/UIFontKovra.hpp"
#include "toolbar/KRDragContainer.hpp"
#include "ui/Screen.hpp"

namespace {

// The interface's fixed bands, top to bottom: status bar, channel strip, the row with the Speak Up
// button, band, the closed toolbar's strip, thumbnail strip. The band takes what is left.
constexpr double StatusBarHeight = 20;
// The Speak Up button's row and the button's width in it, and its gap to the right edge.
constexpr double SpeakUpRowHeight = 36, SpeakUpButtonWidth = 128, SpeakUpMargin = 8;
constexpr double SpeakUpTitleSize = 14;

} // namespace

KRClassicInterface::Outlets KRClassicInterface::make(ui::ViewPtr& root) {
    const ui::Size screen = ui::Screen::main().bounds().size;
    const bool tablet = ui::isTablet();
    const double W = screen.width, H = screen.height;
    const double onAirHeight = classic::pick(64, 128), stripHeight = classic::pick(96, 192);
    const double rowHeight = classic::pick(SpeakUpRowHeight, 2 * SpeakUpRowHeight);
    // The closed toolbar is a grip strip between the band and the thumbnails; open, it covers the band.
    const double closedToolbar = KRDragToolbar::containerHeight() * KRDragContainer::ClosedShare;
    root = ui::make<ui::View>(ui::Rect(0, 0, W, H));
    root->setBackgroundColor(ui::Color::black());
    Outlets o;
    o.backgroundImageView = ui::make<ui::ImageView>(ui::Rect(0, 0, W, H));
    root->addSubview(o.backgroundImageView);
    const double rowTop = StatusBarHeight + onAirHeight;
    const double contentTop = rowTop + rowHeight;
    const double stripTop = H - stripHeight;
    double contentHeight = stripTop - closedToolbar - contentTop;
    if (!tablet) contentHeight -= H - PhoneDesignHeight;
    o.contentPanel = ui::make<ui::View>(ui::Rect(0, contentTop, W, contentHeight));
    // The toolbar waits below the panel's bottom edge until it is pulled up.
    o.contentPanel->setClipsToBounds(true);
    root->addSubview(o.contentPanel);
    o.bandImageView = ui::make<KRContentImageView>(ui::Rect(0, 0, W, 0));
    o.contentPanel->addSubview(o.bandImageView);
    o.timelinePanel = ui::make<ui::View>(ui::Rect(0, stripTop, W, stripHeight));
    root->addSubview(o.timelinePanel);
    o.timelineContainer = ui::make<KRTimelineContainer>(ui::Rect(0, 0, W, stripHeight));
    o.timelinePanel->addSubview(o.timelineContainer);
    o.timelineScrollView =
        ui::make<ui::ScrollView>(ui::Rect(0, classic::pick(6, 12), W, stripHeight - classic::pick(6, 12)));
    o.timelineScrollView->setShowsHorizontalScrollIndicator(false);
    o.timelineContainer->addSubview(o.timelineScrollView);
    o.onAirPanel = ui::make<ui::View>(ui::Rect(0, StatusBarHeight, W, onAirHeight));
    root->addSubview(o.onAirPanel);
    const double buttonWidth = classic::pick(SpeakUpButtonWidth, 2 * SpeakUpButtonWidth);
    const double margin = classic::pick(SpeakUpMargin, 2 * SpeakUpMargin);
    o.speakUpButton =
        ui::make<ui::Button>(ui::Rect(W - buttonWidth - margin, rowTop, buttonWidth, rowHeight));
    o.speakUpButton->titleLabel().setFont(
        UIFontKovra::helveticaMediumWithSize(SpeakUpTitleSize)); // doubled on tablets
    o.speakUpButton->setImage(ui::Image::named(tablet ? "speakUpButtonipad" : "speakUpButton"));
    o.speakUpButton->setTitle(" Speak Up");
    o.speakUpButton->setTitleColor(ui::Color::whiteColor());
    root->addSubview(o.speakUpButton);
    return o;
}

/*
 * Fits the drawer's bands to the device. loaded() records the title band's height from the layout
 * file. fitToScreen() shortens the pages on short phones and, on tablets, grows the button row and
 * lays out the tablet bands. revealTitles() later applies the stored height. That stored height is
 * the state shared between these calls.
 */
#include "mainscreen/drawer/KRDrawerLayout.hpp"

#include "mainscreen/drawer/KRChannelTimelineModel.hpp"
#include "mainscreen/drawer/KRDrawerTopButtons.hpp"
#include "ui/Screen.hpp"

void KRDrawerLayout::loaded() {
    auto titles = outlets_.channelTitleView.lock();
    channelTitleHeightConstraint_ = titles ? titles->frame().height() : 0;
}

void KRDrawerLayout::fitToScreen() {
    auto content = outlets_.contentContainer.lock();
    auto titles = outlets_.channelTitleView.lock();
    if (content && KRChannelTimelineModel::isShortPhone()) {
        ui::Rect frame = content->frame();
        // On short phones the pages keep their top and lose 88 points at the bottom.
        content->setFrame({frame.origin, {frame.width(), frame.height() - ShortPhoneContentReduction}});
    }
    // The layout's button row is made for a phone's titles: a tablet's would be cut off, so the row
    // grows and the title and the pages move down by as much (the pages get shorter).
    if (auto buttons = outlets_.channelButtonContainer.lock(); buttons && ui::isTablet()) {
        // Say the tablet title must end 30 points below the row's bottom: the row grows by 30, the
        // titles move down 30, and the pages move down 30 and get 30 points shorter.
        const double grow = KRDrawerTopButtons::TabletButtonTitleY +
                            KRDrawerTopButtons::TabletButtonTitleHeight - buttons->frame().height();
        if (grow > 0) {
            ui::Rect row = buttons->frame();
            buttons->setFrame({row.origin, {row.width(), row.height() + grow}});
            if (titles) titles->setFrame(titles->frame().offsetBy(0, grow));
            if (content) {
                ui::Rect frame = content->frame();
                content->setFrame({{frame.x(), frame.y() + grow}, {frame.width(), frame.height() - grow}});
            }
        }
    }
    if (ui::isTablet()) layOutTabletBands();
}

void KRDrawerLayout::layOutTabletBands() {
    auto content = outlets_.contentContainer.lock();
    auto thumbs = outlets_.timelineContainer.lock();
    auto titles = outlets_.channelTitleView.lock();
    if (!content || !thumbs || !titles) return;
    const double screenHeight = ui::Screen::main().bounds().height();
    // The phone's gap between the pages and the thumbnails, doubled like everything else.
    constexpr double gap = 2 * 7;
    ui::Rect title = titles->frame();
    // On tablets this doubled height replaces the one recorded by loaded().
    channelTitleHeightConstraint_ = 2 * title.height();
    titles->setFrame({title.origin, {title.width(), channelTitleHeightConstraint_}});
    ui::Rect strip = thumbs->frame();
    // The strip runs from y 784 to the screen's bottom, so a 1024-high screen gives it 240 points.
    thumbs->setFrame({strip.x(), TabletTimelineY, strip.width(), screenHeight - TabletTimelineY});
    const double top = titles->frame().maxY();
    // The pages fill from the titles' bottom to 14 points above the strip.
    content->setFrame({content->frame().x(), top, content->frame().width(), TabletTimelineY - gap - top});
    if (auto button = outlets_.pauseButton.lock()) {
        ui::Rect frame = button->frame();
        button->setFrame({frame.x(), TabletPauseButtonY, frame.width(), frame.height()});
    }
}

void KRDrawerLayout::revealTitles() {
    // Short phones always take 57 here, whatever loaded() recorded.
    if (KRChannelTimelineModel::isShortPhone()) channelTitleHeightConstraint_ = ShortPhoneTitleHeight;
    // A height still at 0 leaves the band as it is.
    if (auto titles = outlets_.channelTitleView.lock(); titles && channelTitleHeightConstraint_ > 0) {
        ui::Rect frame = titles->frame();
        titles->setFrame({frame.origin, {frame.width(), channelTitleHeightConstraint_}});
    }
}

/*
 * Lays out a bar of four tab titles and a title line at the top of a translucent container. The
 * container starts at the bottom of the framed view with only the bar showing. closeDragArea and
 * forceToolbarToTop animate it between that place and openTop. Lock, page, context and tab calls
 * only record their values or recolour labels, so they can be read back.
 */
#include "mainscreen/classic/KRPlaceholderToolbar.hpp"

#include "mainscreen/classic/ClassicMetrics.hpp"
#include "radio/context/KRInfoPanelContext.hpp"
#include "radio/ui/UIFontKovra.hpp"
#include "ui/Animation.hpp"

namespace {

// These are shown in tab index order, 0 to 3, matching RadioTab and PodcastTab.
const char* const TabTitles[] = {"Radio", "Podcast", "Rezaz", "Om"};
const ui::Color Brand = ui::Color::rgba8(0x90, 0x00, 0x5A);

} // namespace

double KRPlaceholderToolbar::barHeight() {
    return classic::pick(64, 128);
}

// With a framed height of 600 and the phone bar of 64, the container starts at 536. It is 600 -
// openTop high, so when open its bottom meets the framed view's bottom.
KRPlaceholderToolbar::KRPlaceholderToolbar(ui::Size framed, double openTop)
    : closedTop_(framed.height - barHeight())
    , openTop_(openTop) {
    const double W = framed.width, H = barHeight();
    container_ = ui::make<ui::View>(ui::Rect(0, closedTop_, W, framed.height - openTop));
    container_->setBackgroundColor(ui::Color::white(0, 0.85));
    auto bar = ui::make<ui::View>(ui::Rect(0, 0, W, H));
    bar->setBackgroundColor(Brand);
    container_->addSubview(bar);
    // Tab titles fill the lower part of the bar, from 0.55 of its height, and the title label
    // takes the upper part.
    const double tabWidth = W / 4;
    for (int i = 0; i < 4; ++i) {
        auto tab = ui::make<ui::Label>(ui::Rect(i * tabWidth, H * 0.55, tabWidth, H * 0.4));
        tab->setText(TabTitles[i]);
        tab->setTextAlignment(ui::TextAlignment::Center);
        tab->setFont(UIFontKovra::helveticaMediumWithSize(12));
        bar->addSubview(tab);
        tabs_.push_back(tab);
    }
    title_ = ui::make<ui::Label>(ui::Rect(8, H * 0.08, W - 16, H * 0.42));
    title_->setTextAlignment(ui::TextAlignment::Center);
    title_->setTextColor(ui::Color::whiteColor());
    title_->setFont(UIFontKovra::helveticaBoldWithSize(13));
    bar->addSubview(title_);
    selectButtonIndex(RadioTab);
}

void KRPlaceholderToolbar::updateInfoPanelContext(const std::shared_ptr<KRInfoPanelContext>& context) {
    // A null context is stored but leaves the last title showing.
    context_ = context;
    if (!context) return;
    // With no artist the program name is shown; otherwise the text is "artist - title".
    title_->setText(context->artistName.empty() ? context->program
                                                : context->artistName + " - " + context->title);
}

void KRPlaceholderToolbar::selectButtonIndex(int index) {
    selectedIndex_ = index;
    // The chosen tab is full white and the others are 60% white. An index outside 0 to 3 leaves
    // all four dimmed.
    for (size_t i = 0; i < tabs_.size(); ++i)
        tabs_[i]->setTextColor(int(i) == index ? ui::Color::whiteColor() : ui::Color::white(1, 0.6));
}

void KRPlaceholderToolbar::moveTo(double y) {
    // Only the top edge changes, over MoveDuration (0.3 s); x, width and height are kept.
    ui::animate(MoveDuration, [&] {
        ui::Rect f = container_->frame();
        container_->setFrame({f.x(), y, f.width(), f.height()});
    });
}

// The lock flag is not consulted, so a locked bar still moves.
void KRPlaceholderToolbar::closeDragArea() {
    open_ = false;
    moveTo(closedTop_);
}

void KRPlaceholderToolbar::forceToolbarToTop() {
    open_ = true;
    moveTo(openTop_);
}

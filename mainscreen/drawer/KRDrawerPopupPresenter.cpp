/*
 * Drives the popup through Hidden, Opening, Shown and Closing. open and close set the public
 * constants, and each animation step calls applyConstraints to turn those constants into frames.
 * Every completion block rechecks the state it expects, so a close that begins during an opening
 * makes the opening's remaining steps return early. An opening asked for during a closing waits in
 * pending_ until finishClosing replays it.
 */
#include "mainscreen/drawer/KRDrawerPopupPresenter.hpp"

#include "radio/ads/KRAdManager.hpp"
#include "ui/Animation.hpp"

KRDrawerPopupPresenter::KRDrawerPopupPresenter(const KRDrawerOutlets& outlets)
    : outlets_(outlets) {}

// Hands the current view and address to the panel. open calls this each time, and finishClosing
// calls it with both reset so the panel empties.
void KRDrawerPopupPresenter::showContent() {
    auto popup = outlets_.popupContentView.lock();
    if (!popup) return;
    popup->attachContentView(view_);
    popup->setUrl(url_);
    popup->updateBeforeDisplay();
}

void KRDrawerPopupPresenter::applyConstraints() {
    // The layout file places these views at rest; the constants move them from there.
    if (auto overlay = outlets_.overlayImage.lock()) {
        // The rest frame is stored on the first call only, so every later call offsets from the
        // layout position instead of adding up. For example, a constant of -160 moves the overlay
        // 160 points down from rest, and 0 puts it back.
        if (!overlayRestFrame_) overlayRestFrame_ = overlay->frame();
        overlay->setFrame(overlayRestFrame_->offsetBy(0, -overlayImageBottomConstraint));
    }
    if (auto strip = outlets_.timelineContainer.lock()) {
        if (!timelineRestFrame_) timelineRestFrame_ = strip->frame();
        strip->setFrame(timelineRestFrame_->offsetBy(0, -timelineBottomConstraint));
    }
    auto popup = outlets_.popupContentView.lock();
    auto bar = outlets_.bottomBar();
    auto page = popup ? popup->webView() : nullptr;
    // Without the panel, the bar or the page, only the overlay and the strip move.
    if (!popup || !bar || !page) return;
    // Laid out first so the height read next is current.
    popup->layoutIfNeeded();
    const double height = popup->bounds().height();
    const double barHeight = bar->frame().height();
    // The bar's bottom lies on the panel's bottom less the constant; the page reaches down to the
    // bar's top plus the spacer, so it fills the bar's place while the bar is out of sight.
    bar->setFrame(
        {bar->frame().x(), height - barHeight - popupBottomBarConstraint, bar->frame().width(), barHeight});
    const ui::Rect pageFrame = page->frame();
    // For example, with a height of 500 and a bar height of 45 during the first opening step (bar
    // constant -45, spacer 45), the bar's y is 500, just below the panel, and the page ends at
    // 500. With both at 0, the bar sits at 455 and the page ends there.
    page->setFrame({pageFrame.x(), pageFrame.y(), pageFrame.width(),
                    height - barHeight - pageFrame.y() + popupBottomContentSpacer});
    if (const auto& attached = popup->attachView()) attached->setFrame(page->frame());
}

void KRDrawerPopupPresenter::open(ui::ViewPtr contentView, std::optional<std::string> url) {
    if (state_ == State::Closing) {
        // emplace replaces any opening already waiting, so only the latest one runs after the
        // close.
        pending_.emplace(std::move(contentView), std::move(url));
        return;
    }
    view_ = std::move(contentView);
    url_ = std::move(url);
    if (state_ != State::Hidden) {
        // Already opening or shown: only the content changes.
        showContent();
        return;
    }
    auto popup = outlets_.popupContentView.lock();
    auto blur = outlets_.blurView.lock();
    // If either view is gone, the new content is stored but the state stays Hidden.
    if (!popup || !blur) return;
    state_ = State::Opening;
    KRAdManager::sharedManager().suspendAds(true);
    popup->setAlpha(0);
    popup->setHidden(false);
    // The blur stays live while the first step runs and is frozen when that step ends.
    blur->setDynamic(true);
    showContent();
    overlayImageBottomConstraint = -Lowering;
    timelineBottomConstraint = -Lowering;
    // The spacer constant changes only here and in close, by the same Lowering, so each open and
    // close pair returns it to its start value.
    timelineSpacerConstaint += Lowering;
    popupBottomBarConstraint = -BarHeight;
    popupBottomContentSpacer = BarHeight;
    std::weak_ptr<KRDrawerPopupPresenter> weak = weak_from_this();
    ui::animate(
        StepDuration,
        [this, &blur] {
            for (const auto& faded : outlets_.pageControls())
                faded->setAlpha(0);
            applyConstraints();
            blur->setAlpha(1);
        },
        [weak](bool) {
            auto presenter = weak.lock();
            // A close during the first step sets Closing, so this block and the ones after it stop
            // here.
            if (!presenter || presenter->state_ != State::Opening) return;
            if (auto shownBlur = presenter->outlets_.blurView.lock()) shownBlur->setDynamic(false);
            auto shown = presenter->outlets_.popupContentView.lock();
            // Zeroing the bar constants makes the second step slide the bar up while the panel
            // fades in.
            presenter->popupBottomBarConstraint = 0;
            presenter->popupBottomContentSpacer = 0;
            ui::animate(
                StepDuration,
                [&shown, &presenter] {
                    if (shown) shown->setAlpha(1);
                    presenter->applyConstraints();
                },
                [weak](bool) {
                    auto opened = weak.lock();
                    if (opened && opened->state_ == State::Opening) opened->state_ = State::Shown;
                });
        });
}

void KRDrawerPopupPresenter::close() {
    // A close during Opening still proceeds; the opening's completion blocks then find Closing and
    // return.
    if (state_ == State::Hidden || state_ == State::Closing) return;
    state_ = State::Closing;
    auto popup = outlets_.popupContentView.lock();
    if (popup) popup->stopWebAudio();
    if (onClosing) onClosing();
    // Step one hides the bar again and fades the panel. Step two, below, returns the overlay and
    // strip to rest.
    popupBottomBarConstraint = -BarHeight;
    popupBottomContentSpacer = BarHeight;
    std::weak_ptr<KRDrawerPopupPresenter> weak = weak_from_this();
    ui::animate(
        StepDuration,
        [this, &popup] {
            if (popup) popup->setAlpha(0);
            applyConstraints();
        },
        [weak](bool) {
            auto presenter = weak.lock();
            if (!presenter || presenter->state_ != State::Closing) return;
            presenter->overlayImageBottomConstraint = 0;
            presenter->timelineBottomConstraint = 0;
            presenter->timelineSpacerConstaint -= Lowering;
            ui::animate(
                StepDuration,
                [&presenter] {
                    presenter->applyConstraints();
                    for (const auto& shown : presenter->outlets_.pageControls())
                        shown->setAlpha(1);
                    if (auto blur = presenter->outlets_.blurView.lock()) blur->setAlpha(0);
                },
                [weak](bool) {
                    if (auto closed = weak.lock()) closed->finishClosing();
                });
        });
    // Ads resume as soon as the closing starts, while both steps are still animating.
    KRAdManager::sharedManager().suspendAds(false);
}

void KRDrawerPopupPresenter::finishClosing() {
    if (state_ != State::Closing) return;
    if (auto popup = outlets_.popupContentView.lock()) popup->setHidden(true);
    state_ = State::Hidden;
    view_.reset();
    url_.reset();
    // The panel lets go of the Speak Up host and shows a blank page, so that the next opening
    // never flashes the page before.
    showContent();
    // exchange empties pending_ first. open then finds the state Hidden and runs the full two-step
    // opening.
    if (auto next = std::exchange(pending_, std::nullopt))
        open(std::move(next->first), std::move(next->second));
}

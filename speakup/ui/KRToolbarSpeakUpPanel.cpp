/*
 * Hosts a new Speak Up screen each time prepareForContext runs, after removing and releasing the
 * previous one. setScreenShown keeps the screen's viewWillAppear and viewWillDisappear calls
 * paired with whether the panel sits in a superview. The screen's scroll requests go to the host's
 * position block, offset by FieldScrollOffset, and its form-visible report fills the contact
 * fields. The host's two blocks live behind a mutex and are copied out before any call, so a block
 * runs without the lock held.
 */
#include "speakup/ui/KRToolbarSpeakUpPanel.hpp"

#include "platform/Log.hpp"
#include "platform/WeakCall.hpp"
#include "radio/app/KRAnalytics.hpp"
#include "radio/store/KRUserData.hpp"
#include "speakup/ui/KRSpeakUpViewController.hpp"
#include "ui/Screen.hpp"

namespace {

// Same grey as SpeakUpContactForm's placeholder, so a box filled here still reads as an empty
// description there.
const ui::Color LightGrey = ui::Color::white(0.67);

} // namespace

KRToolbarSpeakUpPanel::KRToolbarSpeakUpPanel(const ui::Rect& frame)
    : View(frame) {
    setBackgroundColor(ui::Color::clear());
    setUserInteractionEnabled(true);
}

KRToolbarSpeakUpPanel::~KRToolbarSpeakUpPanel() = default;

void KRToolbarSpeakUpPanel::setSizeUpdated(SizeBlock block) {
    std::lock_guard lock(blocksMutex_);
    sizeUpdated_ = std::move(block);
}

KRToolbarSpeakUpPanel::SizeBlock KRToolbarSpeakUpPanel::sizeUpdated() const {
    std::lock_guard lock(blocksMutex_);
    // A copy: the caller invokes it after the lock is released, so the block may replace itself
    // while running.
    return sizeUpdated_;
}

void KRToolbarSpeakUpPanel::setScrollToVerticalPosition(PositionBlock block) {
    std::lock_guard lock(blocksMutex_);
    scrollToVerticalPosition_ = std::move(block);
}

KRToolbarSpeakUpPanel::PositionBlock KRToolbarSpeakUpPanel::scrollToVerticalPosition() const {
    std::lock_guard lock(blocksMutex_);
    return scrollToVerticalPosition_;
}

void KRToolbarSpeakUpPanel::setScreenShown(bool shown) {
    // A repeated value does nothing, so each appear is matched by one disappear. Without a screen
    // nothing is recorded.
    if (!screen_ || shown == screenShown_) return;
    screenShown_ = shown;
    if (shown)
        screen_->viewWillAppear(false);
    else
        screen_->viewWillDisappear(false);
}

void KRToolbarSpeakUpPanel::dropScreen() {
    if (!screen_) return;
    // Disappear first, while the view and controller still exist. This also returns screenShown_
    // to false, so the next screen gets its own viewWillAppear.
    setScreenShown(false);
    screen_->view()->removeFromSuperview();
    screen_.reset();
}

void KRToolbarSpeakUpPanel::didMoveToSuperview() {
    setScreenShown(superview() != nullptr);
}

void KRToolbarSpeakUpPanel::prepareForContext(const std::shared_ptr<KRInfoPanelContext>& context) {
    const double width = frame().width();
    setBackgroundColor(ui::Color::clear());
    setClipsToBounds(false);
    // Reports the current frame width with a height of 0 before the old screen goes, e.g. a
    // 320-wide panel calls block(320, 0).
    if (auto block = sizeUpdated()) block(static_cast<float>(width), 0);
    dropScreen();

    screen_ = std::make_shared<KRSpeakUpViewController>();
    // The screen's height is fixed per device, not taken from the panel's frame.
    screen_->view()->setFrame(ui::Rect(0, 0, width, ui::isTablet() ? ScreenHeightTablet : ScreenHeightPhone));
    screen_->setParentViewController(owner_);
    // Both blocks hold the panel weakly: the panel holds the screen, which holds the blocks.
    std::weak_ptr<KRToolbarSpeakUpPanel> weak = std::static_pointer_cast<KRToolbarSpeakUpPanel>(sharedPtr());
    screen_->setOnContactFormVisible(platform::weakCall(weak, &KRToolbarSpeakUpPanel::contactFormVisible));
    screen_->setScrollToRectBlock([weak](ui::Rect rect) {
        auto self = weak.lock();
        if (!self) return;
        platform::logf("Scroll to rect {{%g, %g}, {%g, %g}}", rect.x(), rect.y(), rect.width(),
                       rect.height());
        // A field whose rect starts at y 120 asks the host for 144.
        if (auto block = self->scrollToVerticalPosition())
            block(static_cast<float>(rect.y() + FieldScrollOffset));
    });
    screen_->setContext(context);
    addSubview(screen_->view());
    // A screen created while the panel is already in a superview is shown at once; otherwise
    // didMoveToSuperview shows it later.
    setScreenShown(superview() != nullptr);
    KRAnalytics::eventWithName("speakUpOpen");
}

void KRToolbarSpeakUpPanel::contactFormVisible() {
    if (screen_) fillContactForm(screen_);
}

// Static, so any Speak Up screen can be filled. The description box gets the placeholder only when
// it is empty or already shows it; name and phone only when empty, so typed values stay.
void KRToolbarSpeakUpPanel::fillContactForm(const std::shared_ptr<KRSpeakUpViewController>& screen) {
    auto box = screen->textViewDescription();
    auto email = screen->textFieldEmail();
    const std::string placeholder = email ? email->placeholder() : std::string();
    // What the listener typed before closing the form stays; only empty places are filled.
    if (box) {
        box->setBorder(1.0, LightGrey);
        // The screen itself becomes the box's delegate and receives its editing events.
        box->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(screen));
        if (box->text().empty() || box->text() == placeholder) {
            box->setText(placeholder);
            box->setTextColor(LightGrey);
        }
    }
    auto& contact = KRUserData::sharedManager();
    auto name = screen->textFieldName();
    // With no stored name the field stays empty.
    if (name && name->text().empty()) name->setText(contact.contactName().value_or(""));
    auto phone = screen->textFieldPhone();
    if (phone && phone->text().empty()) phone->setText(contact.contactNumber().value_or(""));
}

void KRToolbarSpeakUpPanel::resignResponders() {
    if (screen_) screen_->resignResponders();
}

void KRToolbarSpeakUpPanel::tappedOutside(ui::GestureRecognizer& recognizer) {
    // Only a finished tap counts; earlier gesture states are ignored.
    if (recognizer.state() != ui::GestureState::Ended || !screen_) return;
    screen_->tappedOutsideAtPoint(recognizer.locationIn(superview()));
}

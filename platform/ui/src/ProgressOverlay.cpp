/*
 * A dimmed, full-size cover with a centred rounded box holding a status label and a progress bar.
 * One overlay is tracked at a time through a weak pointer. `show` reuses it on the same root view,
 * or replaces it when the root differs. `dismiss` removes it, and `current` returns it only while
 * it is attached to a superview.
 */
#include "ui/ProgressOverlay.hpp"

#include "ui/Label.hpp"
#include "ui/ProgressView.hpp"

namespace ui {

namespace {

// Room around the bar and the status line inside the box.
constexpr double Inset = 16;
constexpr double BarHeight = 4;

// Never destroyed, so that work ending at exit can still hide it.
std::weak_ptr<ProgressOverlay>& shown() {
    static auto* overlay = new std::weak_ptr<ProgressOverlay>;
    return *overlay;
}

} // namespace

// Sized by `show` to the root's bounds; flexible width and height keep the cover matching the root
// when the root resizes.
ProgressOverlay::ProgressOverlay(const Rect& frame)
    : View(frame) {
    setBackgroundColor(Color::white(0, 0.25));
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    box_ = make<View>(Rect({0, 0}, BoxSize));
    box_->setBackgroundColor(Color::white(0, 0.8));
    box_->setCornerRadius(10);
    label_ = make<Label>(Rect(Inset, 20, BoxSize.width - 2 * Inset, 24));
    label_->setTextColor(Color::whiteColor());
    label_->setFont(Font::boldSystemFont(16));
    label_->setTextAlignment(TextAlignment::Center);
    bar_ = make<ProgressView>(Rect(Inset, 60, BoxSize.width - 2 * Inset, BarHeight));
    bar_->setTrackTintColor(Color::white(0.35));
    bar_->setProgressTintColor(Color::whiteColor());
    box_->addSubview(label_);
    box_->addSubview(bar_);
    addSubview(box_);
}

void ProgressOverlay::layoutSubviews() {
    // Keeps the box centred in the cover.
    box_->setCenter({bounds().width() / 2, bounds().height() / 2});
}

double ProgressOverlay::progress() const {
    return bar_->progress();
}

std::string ProgressOverlay::status() const {
    return label_->text();
}

void ProgressOverlay::update(double progress, const std::string& status) {
    bar_->setProgress(progress);
    label_->setText(status);
}

// For example, showing from a view in another window removes the old overlay and creates a new one
// on that root. Repeated calls on the same root only update the text and the bar.
void ProgressOverlay::show(View& from, double progress, const std::string& status) {
    View* root = from.rootView();
    auto overlay = shown().lock();
    if (overlay && overlay->rootView() != root) {
        overlay->removeFromSuperview();
        overlay.reset();
    }
    if (!overlay) {
        overlay = make<ProgressOverlay>(root->bounds());
        shown() = overlay;
    }
    overlay->update(progress, status);
    // The overlay is added only when it is not already a child of the root, but it is brought to
    // the front on every call so that views added since do not cover it.
    if (overlay->superview() != root) root->addSubview(overlay);
    root->bringSubviewToFront(overlay.get());
    // Forces layout at once, so the box is already centred when this call returns.
    overlay->setNeedsLayout();
    overlay->layoutIfNeeded();
}

void ProgressOverlay::dismiss() {
    if (auto overlay = shown().lock()) overlay->removeFromSuperview();
    // Clears the tracked pointer even when the overlay is already gone.
    shown().reset();
}

std::shared_ptr<ProgressOverlay> ProgressOverlay::current() {
    auto overlay = shown().lock();
    return overlay && overlay->superview() ? overlay : nullptr;
}

} // namespace ui

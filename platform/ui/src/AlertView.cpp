/*
 * Alerts wait in one process-wide list, in the order they were shown, and only the front one is
 * put on screen as an overlay in the key window. Dismissing an alert takes it out of the list,
 * runs the chosen button's block and then presents the new front. dismissAll empties the list
 * without running any block.
 */
#include "ui/AlertView.hpp"

#include "platform/Log.hpp"
#include "ui/AlertOverlay.hpp"
#include "ui/Window.hpp"

#include <algorithm>

namespace ui {

namespace {
// Never destroyed: whatever a dismissal runs at exit may still look for the alerts on screen.
std::vector<std::shared_ptr<AlertView>>& shown() {
    static auto* alerts = new std::vector<std::shared_ptr<AlertView>>;
    return *alerts;
}
} // namespace

AlertView::AlertView(std::string title, std::string message)
    : title_(std::move(title))
    , message_(std::move(message)) {}

// The cancel button is always index 0. A repeat call replaces it in place; a first call inserts it
// ahead, moving every index already returned by addButton up by one.
void AlertView::setCancelButton(std::string title, Block block) {
    if (cancelIndex_ >= 0) {
        buttons_[static_cast<size_t>(cancelIndex_)] = {std::move(title), std::move(block)};
        return;
    }
    buttons_.insert(buttons_.begin(), {std::move(title), std::move(block)});
    cancelIndex_ = 0;
}

size_t AlertView::addButton(std::string title, Block block) {
    buttons_.push_back({std::move(title), std::move(block)});
    return buttons_.size() - 1;
}

void AlertView::show() {
    if (visible_) return;
    visible_ = true;
    shown().push_back(shared_from_this());
    platform::logf("Alert: %s", title_.c_str());
    presentFront();
}

void AlertView::presentFront() {
    if (shown().empty()) return;
    const auto& front = shown().front();
    // The front alert already has an overlay on screen.
    if (auto overlay = front->overlay_.lock(); overlay && overlay->superview()) return;
    // With no key window the front alert waits until a later show or dismissal calls this again.
    if (auto window = Window::keyWindow()) front->overlay_ = AlertOverlay::present(*window, front);
}

void AlertView::dismissWithButtonIndex(size_t index) {
    // Holds this alert alive once it leaves the list, so its block can still run.
    auto keep = shared_from_this();
    visible_ = false;
    if (auto overlay = overlay_.lock()) overlay->removeFromSuperview();
    overlay_.reset();
    std::erase(shown(), keep);
    // An index past the buttons only dismisses. The block runs after the alert has left the list,
    // so it may show another alert, which presentFront below then presents in turn.
    if (index < buttons_.size() && buttons_[index].block) buttons_[index].block();
    presentFront();
}

std::shared_ptr<AlertView> AlertView::visibleAlert(const std::string& title) {
    for (auto& alert : shown())
        if (alert->title() == title) return alert;
    return nullptr;
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() {
    return shown();
}

void AlertView::dismissAll() {
    for (auto& alert : shown()) {
        alert->visible_ = false;
        if (auto overlay = alert->overlay_.lock()) overlay->removeFromSuperview();
        alert->overlay_.reset();
    }
    shown().clear();
}

} // namespace ui

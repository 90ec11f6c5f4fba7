/*
 * Base for interactive views. It keeps a list of actions keyed by control event and tracks
 * enabled, selected and highlighted flags, which controlState folds into a bitmask. Touches become
 * highlight changes and TouchDown, TouchUpInside, TouchUpOutside or TouchCancel events. Each flag
 * setter calls stateDidChange and requests a redraw.
 */
#include "ui/Control.hpp"

#include "ui/Touch.hpp"

namespace ui {

void Control::addAction(ControlEvent event, Action action) {
    // Empty actions are ignored. One event may hold several actions, which run in the order they
    // were added.
    if (action) actions_.emplace_back(event, std::move(action));
}

void Control::removeActions(ControlEvent event) {
    std::erase_if(actions_, [event](const auto& a) { return a.first == event; });
}

void Control::sendActions(ControlEvent event) {
    auto keep = weak_from_this().lock(); // an action may remove the control
    // The list is copied so that actions can add or remove actions while the loop runs.
    auto actions = actions_;
    for (auto& [e, action] : actions)
        if (e == event) action(*this);
}

void Control::setEnabled(bool enabled) {
    enabled_ = enabled;
    // A disabled control never stays highlighted.
    if (!enabled) highlighted_ = false;
    stateDidChange();
    setNeedsDisplay();
}

void Control::setSelected(bool selected) {
    selected_ = selected;
    stateDidChange();
    setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    stateDidChange();
    setNeedsDisplay();
}

unsigned Control::controlState() const {
    unsigned s = StateNormal;
    if (highlighted_) s |= StateHighlighted;
    if (!enabled_) s |= StateDisabled;
    if (selected_) s |= StateSelected;
    return s;
}

bool Control::touchInside(const Touch& touch) const {
    return bounds().contains(touch.locationIn(this));
}

void Control::touchesBegan(const Touch&) {
    // Disabled controls ignore touches and send no events.
    if (!enabled_) return;
    setHighlighted(true);
    sendActions(ControlEvent::TouchDown);
}

void Control::touchesMoved(const Touch& touch) {
    // The highlight follows the finger and is off while the finger is outside the bounds.
    if (enabled_) setHighlighted(touchInside(touch));
}

void Control::touchesEnded(const Touch& touch) {
    if (!enabled_) return;
    setHighlighted(false);
    sendActions(touchInside(touch) ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Control::touchesCancelled(const Touch&) {
    if (!enabled_) return;
    setHighlighted(false);
    sendActions(ControlEvent::TouchCancel);
}

void Control::describe(std::string& out) const {
    if (!enabled_) out += " disabled";
    if (selected_) out += " selected";
}

} // namespace ui

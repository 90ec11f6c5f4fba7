/*
 * A button whose TouchUpInside runs a stored block; the block is set and read under a mutex and
 * run from a copy.
 */
#include "radio/ui/UIButtonWithBlock.hpp"

UIButtonWithBlock::UIButtonWithBlock(const ui::Rect& frame)
    : ui::Button(frame) {
    addAction(ui::ControlEvent::TouchUpInside,
              [](ui::Control& control) { static_cast<UIButtonWithBlock&>(control).buttonPressed(); });
}

void UIButtonWithBlock::setActionBlock(ActionBlock block) {
    std::lock_guard lock(mutex_);
    actionBlock_ = std::move(block);
}

UIButtonWithBlock::ActionBlock UIButtonWithBlock::actionBlock() const {
    std::lock_guard lock(mutex_);
    return actionBlock_;
}

void UIButtonWithBlock::buttonPressed() {
    // Run a copy outside the lock: the block may replace itself.
    if (ActionBlock block = actionBlock()) block();
}

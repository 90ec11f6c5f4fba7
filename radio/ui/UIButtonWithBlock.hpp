#pragma once
// A button that runs a block when tapped. The button keeps its own copy of the block, so a block
// that refers to the screen owning the button must hold that screen weakly.

#include "ui/Button.hpp"

#include <functional>
#include <mutex>

class UIButtonWithBlock : public ui::Button {
public:
    using ActionBlock = std::function<void()>;

    explicit UIButtonWithBlock(const ui::Rect& frame = {});
    std::string className() const override { return "UIButtonWithBlock"; }

    void setActionBlock(ActionBlock block);
    ActionBlock actionBlock() const;
    // Runs the action block when one is set.
    void buttonPressed();

private:
    mutable std::mutex mutex_;
    ActionBlock actionBlock_;
};

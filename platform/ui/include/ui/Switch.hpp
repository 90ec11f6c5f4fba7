#pragma once
// An on/off switch; a tap flips it and sends ValueChanged.

#include "ui/Control.hpp"

namespace ui {

class Switch : public Control {
public:
    explicit Switch(const Rect& frame = {});
    std::string className() const override { return "Switch"; }
    bool isOn() const { return on_; }
    void setOn(bool on) {
        on_ = on;
        setNeedsDisplay();
    } // no event, as when code sets it
    void touchesEnded(const Touch& touch) override;
    void draw(cairo_t* cr) const override;
    void describe(std::string& out) const override;

private:
    bool on_ = false;
};

} // namespace ui

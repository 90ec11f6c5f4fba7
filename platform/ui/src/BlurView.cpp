/*
 * Holds the settings of a blurring view (radius, iterations, on/off, tint) and requests a redraw
 * only when one of them actually changes. The view clips its content to its bounds.
 */
#include "ui/BlurView.hpp"

#include "platform/RunLoop.hpp"
#include "ui/Format.hpp"

namespace ui {

BlurView::BlurView(const Rect& frame)
    : View(frame) {
    countAsBlur();
    setClipsToBounds(true);
}

namespace {

// Stores value and marks the view for redrawing when it changed.
template <typename T> void change(View& view, T& field, const T& value) {
    if (field == value) return;
    field = value;
    view.setNeedsDisplay();
}

} // namespace

void BlurView::setBlurRadius(double radius) {
    // Negative radii are stored as 0 and fewer than one iteration as 1, so describe never reports
    // values below these.
    change(*this, blurRadius_, radius < 0 ? 0 : radius);
}

void BlurView::setIterations(int iterations) {
    change(*this, iterations_, iterations < 1 ? 1 : iterations);
}

void BlurView::setBlurEnabled(bool enabled) {
    change(*this, blurEnabled_, enabled);
}

void BlurView::setTintColor(const Color& color) {
    change(*this, tintColor_, color);
}

void BlurView::updateAsynchronously(std::function<void()> completion) {
    setNeedsDisplay();
    // The completion is posted to the run loop rather than called now, so it runs on a later turn.
    if (completion) platform::post(std::move(completion));
}

void BlurView::describe(std::string& out) const {
    out += " blur=" + formatNumber(blurRadius_) + "x" + std::to_string(iterations_);
    if (!blurEnabled_) out += " off";
    if (dynamic_) out += " dynamic";
}

} // namespace ui

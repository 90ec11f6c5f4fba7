#include "ui/BlurView.hpp"

#include "platform/RunLoop.hpp"
#include "ui/Format.hpp"

namespace ui {

BlurView::BlurView(const Rect& frame)
    : View(frame) {
    countAsBlur();
    setClipsToBounds(true);
}

void BlurView::updateAsynchronously(std::function<void()> completion) {
    setNeedsDisplay();
    if (completion) platform::post(std::move(completion));
}

void BlurView::describe(std::string& out) const {
    out += " blur=" + formatNumber(blurRadius_) + "x" + std::to_string(iterations_);
    if (!blurEnabled_) out += " off";
    if (dynamic_) out += " dynamic";
}

} // namespace ui

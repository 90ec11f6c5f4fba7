#pragma once
// A bar that fills from the left with the progress (0..1).

#include "ui/View.hpp"

namespace ui {

class ProgressView : public View {
public:
    explicit ProgressView(const Rect& frame = {});
    std::string className() const override { return "ProgressView"; }

    double progress() const { return progress_; }
    void setProgress(double progress); // clamped to 0..1; not a number reads as 0
    Color progressTintColor() const { return progressTint_; }
    void setProgressTintColor(const Color& color) {
        progressTint_ = color;
        setNeedsDisplay();
    }
    Color trackTintColor() const { return trackTint_; }
    void setTrackTintColor(const Color& color) {
        trackTint_ = color;
        setNeedsDisplay();
    }

    void draw(cairo_t* cr) const override;
    void describe(std::string& out) const override;

private:
    double progress_ = 0;
    Color progressTint_ = Color::rgba8(0, 122, 255);
    Color trackTint_ = Color::white(0.85);
};

} // namespace ui

#pragma once
// A spinning activity indicator. Headless it draws its spokes at rest; what callers see is whether
// it animates and whether it is hidden (by default it hides when stopped).

#include "ui/View.hpp"

namespace ui {

// Values as the platform numbers them (grey is 2).
enum class ActivityIndicatorStyle { WhiteLarge = 0, White = 1, Gray = 2 };

class ActivityIndicator : public View {
public:
    explicit ActivityIndicator(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    std::string className() const override { return "ActivityIndicator"; }

    ActivityIndicatorStyle style() const { return style_; }
    void setStyle(ActivityIndicatorStyle style);
    Color color() const { return color_; }
    void setColor(const Color& color) {
        color_ = color;
        setNeedsDisplay();
    }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    Size sizeThatFits(Size size) const override;
    void draw(cairo_t* cr) const override;
    void describe(std::string& out) const override;

private:
    ActivityIndicatorStyle style_;
    Color color_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

} // namespace ui

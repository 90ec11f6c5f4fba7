#pragma once
// A view that shows what lies behind it blurred, with a tint over it. The renderer blurs the
// backdrop each time it draws the view; "dynamic" and the asynchronous update only say when a live
// host would redraw it.

#include "ui/View.hpp"

#include <functional>

namespace ui {

class BlurView : public View {
public:
    explicit BlurView(const Rect& frame = {});
    std::string className() const override { return "BlurView"; }

    // Each change of what the view draws marks it for redrawing.
    double blurRadius() const { return blurRadius_; }
    void setBlurRadius(double radius);
    int iterations() const { return iterations_; }
    void setIterations(int iterations);
    bool isDynamic() const { return dynamic_; }
    void setDynamic(bool dynamic) { dynamic_ = dynamic; }
    bool isBlurEnabled() const { return blurEnabled_; }
    void setBlurEnabled(bool enabled);
    Color tintColor() const { return tintColor_; }
    void setTintColor(const Color& color);

    // Renders once more; the completion runs on the main loop afterwards.
    void updateAsynchronously(std::function<void()> completion = {});
    void describe(std::string& out) const override;

private:
    double blurRadius_ = 40;
    int iterations_ = 3;
    bool dynamic_ = true;
    bool blurEnabled_ = true;
    Color tintColor_ = Color::clear();
};

} // namespace ui

#pragma once
// Holds one thumbnail of the drawer screen's strip as its first subview and scales it with the
// strip's highlight: 0.84 at rest, full size at the strip's right edge. Main thread only.

#include "mainscreen/timeline/KRHighlightableView.hpp"
#include "ui/View.hpp"

class KRTimelimeItemContainerView : public ui::View, public KRHighlightableView {
public:
    static constexpr double RestingScale = 0.84;

    using View::View;
    std::string className() const override { return "KRTimelimeItemContainerView"; }

    void KR_highlightView(double level) override {
        if (subviews().empty()) return;
        double scale = RestingScale + (1 - RestingScale) * level;
        subviews().front()->setTransform(ui::Transform::scale(scale, scale));
    }
};

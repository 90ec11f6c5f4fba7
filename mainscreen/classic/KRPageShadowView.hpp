#pragma once
// The soft shadow around a band page, drawn from gradients: a page's layer shadow would blur the
// whole picture again on every frame of a page turn, which costs more than the page itself. The
// view's frame is the page's grown by the radius on every side. Main thread only.

#include "ui/View.hpp"

class KRPageShadowView : public ui::View {
public:
    KRPageShadowView(const ui::Rect& page, double radius, double opacity);
    std::string className() const override { return "KRPageShadowView"; }
    void draw(cairo_t* cr) const override;

private:
    double radius_;
    double opacity_;
};

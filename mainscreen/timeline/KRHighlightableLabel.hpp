#pragma once
// A label whose text goes from black to white as it is highlighted.

#include "mainscreen/timeline/KRHighlightableView.hpp"
#include "ui/Label.hpp"

class KRHighlightableLabel : public ui::Label, public KRHighlightableView {
public:
    using Label::Label;
    std::string className() const override { return "KRHighlightableLabel"; }
    void KR_highlightView(double highlight) override { setTextColor(ui::Color::white(highlight)); }
};

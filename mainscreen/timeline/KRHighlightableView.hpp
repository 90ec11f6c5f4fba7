#pragma once
// A timeline view that a strip lights up: 0 for none to 1 for full.

class KRHighlightableView {
public:
    virtual ~KRHighlightableView() = default;
    virtual void KR_highlightView(double highlight) = 0;
};

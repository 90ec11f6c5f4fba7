#pragma once
// A scroller that turns its horizontal offset into a normalised position (the timeline element
// index it is focused on, with a fraction while moving) and back. Main thread only.

#include "ui/CollectionView.hpp"

// It is a collection delegate: every scroller that adopts it scrolls a collection view.
class KRNormalisedScrollDelegate : public ui::CollectionViewDelegate {
public:
    virtual double normalisedScrollPosition(double offsetX) = 0;
    // Scrolls there without animation.
    virtual void setNormalizedScrollPosition(double position) = 0;
};

/*
 * Geometry helpers for a view's presentation values, plus a process-wide count of live
 * `ModelValuesScope` objects.
 */
#include "ui/Presentation.hpp"

#include <algorithm>

namespace ui {

namespace {
// Counts live scopes; `isActive` is true while at least one exists, and nested scopes simply raise
// the count.
int modelScopes = 0;
} // namespace

// With a transform, the frame is the axis-aligned box around the four transformed corners. For
// example, a 100×50 bounds rotated 90° about center (0, 0) gives a 50×100 frame at (-25, -50).
Rect frameOf(Point center, const Rect& bounds, const Transform& transform) {
    if (transform.isIdentity())
        return {center.x - bounds.width() / 2, center.y - bounds.height() / 2, bounds.width(),
                bounds.height()};
    double hw = bounds.width() / 2, hh = bounds.height() / 2;
    Point corners[4] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (Point c : corners) {
        Point p = transform.apply(c);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {center.x + x0, center.y + y0, x1 - x0, y1 - y0};
}

// Combines this presentation's shadow opacity with the layer's offset and radius, then reuses the
// layer's own spread calculation.
double Presentation::shadowSpread(const Layer& layer) const {
    Layer drawn;
    drawn.shadowOpacity = shadowOpacity;
    drawn.shadowOffset = layer.shadowOffset;
    drawn.shadowRadius = layer.shadowRadius;
    return drawn.shadowSpread();
}

// First moves the bounds center to the origin, then applies the transform, then moves to `center`;
// the transform therefore pivots around the middle of the view.
Transform Presentation::toSuperview() const {
    Point boundsCenter{bounds.x() + bounds.width() / 2, bounds.y() + bounds.height() / 2};
    return Transform::translation(-boundsCenter.x, -boundsCenter.y)
        .concat(transform)
        .concat(Transform::translation(center.x, center.y));
}

ModelValuesScope::ModelValuesScope() {
    ++modelScopes;
}

ModelValuesScope::~ModelValuesScope() {
    --modelScopes;
}

bool ModelValuesScope::isActive() {
    return modelScopes > 0;
}

} // namespace ui
